/*
 * Checks severity profiles, each a name with three boundaries that divide values into zones A to
 * D. The first test pins the built-in names and numbers; the rest cover lookup, zone choice,
 * custom boundaries and the form of the names. Custom profiles are built from their arguments and
 * are not expected in the built-in list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "analysis/severity.h"

namespace velmora {
namespace {

// The boundaries as the standards give them: scripts rely on these names.
TEST(SeverityTest, TheTableHoldsEveryProfileWithItsBoundaries) {
    struct Row {
        const char* name;
        double ab, bc, cd;
    };
    const Row rows[] = {
        {"iso20816-3-group1-rigid", 2.3, 4.5, 7.1}, {"iso20816-3-group1-flexible", 3.5, 7.1, 11.0},
        {"iso20816-3-group2-rigid", 1.4, 2.8, 4.5}, {"iso20816-3-group2-flexible", 2.3, 4.5, 7.1},
        {"iso10816-1-class1", 0.71, 1.8, 4.5},      {"iso10816-1-class2", 1.12, 2.8, 7.1},
        {"iso10816-1-class3", 1.8, 4.5, 11.2},      {"iso10816-1-class4", 2.8, 7.1, 18.0},
    };
    // Together with the lookup of each row below, the equal count makes a profile added without a
    // row here fail as well.
    ASSERT_EQ(SeverityProfiles().size(), std::size(rows));
    for (const Row& row : rows) {
        const auto profile = FindSeverityProfile(row.name);
        ASSERT_TRUE(profile) << row.name;
        EXPECT_EQ(profile->name, row.name);
        // Compared without tolerance: the stored boundary has to be the same double as the literal
        // in the row.
        EXPECT_EQ(profile->boundaryAB, row.ab) << row.name;
        EXPECT_EQ(profile->boundaryBC, row.bc) << row.name;
        EXPECT_EQ(profile->boundaryCD, row.cd) << row.name;
    }
    EXPECT_EQ(DefaultSeverityProfile().name, "iso20816-3-group2-rigid");
}

TEST(SeverityTest, UnknownNamesAndCustomWithoutBoundariesAreRefused) {
    // Two entries differ from a real name only in capitals or a trailing space, so lookup must
    // neither fold case nor trim.
    for (const char* name : {"", "custom", "ISO20816-3-group2-rigid", "iso20816-3-group2-rigid ",
                             "iso10816-3", "group2"}) {
        EXPECT_FALSE(FindSeverityProfile(name)) << '"' << name << '"';
    }
}

// A value above a boundary is in the zone above it; the boundary itself is not.
TEST(SeverityTest, ZonesFollowTheBoundaries) {
    const SeverityProfile& profile = DefaultSeverityProfile();  // 1.4 / 2.8 / 4.5
    // Each boundary is tried at its own value and 0.01 above it; 1e9 shows that D has no upper
    // end.
    const std::pair<double, char> cases[] = {{0, 'A'},    {1.4, 'A'}, {1.41, 'B'}, {2.8, 'B'},
                                             {2.81, 'C'}, {4.5, 'C'}, {4.51, 'D'}, {1e9, 'D'}};
    for (const auto& [value, letter] : cases) {
        EXPECT_EQ(ZoneLetter(ZoneOf(profile, value)), letter) << value;
    }
}

TEST(SeverityTest, CustomBoundariesMustBePositiveAndIncrease) {
    const auto custom = CustomSeverityProfile(0.5, 1.5, 3.0);
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->name, "custom");
    // 2.0 lies between 1.5 and 3.0, hence C; the default profile would put it in B.
    EXPECT_EQ(ZoneOf(*custom, 2.0), Zone::C);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Bad {
        double ab, bc, cd;
    };
    // The rows with 0, -1 and infinity do increase, so an order check alone would accept them. NaN
    // makes every ordered comparison false, so a check that only looks for a falling pair would
    // miss it.
    const Bad bad[] = {{0, 1, 2}, {-1, 1, 2},  {1, 1, 2},   {1, 3, 2},
                       {3, 2, 1}, {nan, 1, 2}, {1, nan, 2}, {1, 2, inf}};
    for (const Bad& b : bad) {
        // Declared inside the loop so that a message left by one row cannot satisfy the check for
        // the next.
        std::string error;
        EXPECT_FALSE(CustomSeverityProfile(b.ab, b.bc, b.cd, &error))
            << b.ab << " " << b.bc << " " << b.cd;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(CustomSeverityProfile(2, 1, 3));  // no error text asked for
}

TEST(SeverityTest, NamesAreUniqueAndSafeForScripts) {
    std::set<std::string> names;
    for (const SeverityProfile& profile : SeverityProfiles()) {
        // insert reports false in second when the name is already in the set, which exposes a
        // duplicate.
        EXPECT_TRUE(names.insert(profile.name).second) << profile.name;
        EXPECT_EQ(profile.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"),
                  std::string::npos);
        EXPECT_LT(profile.boundaryAB, profile.boundaryBC);
        EXPECT_LT(profile.boundaryBC, profile.boundaryCD);
    }
    // CustomSeverityProfile gives its results this name, so a built-in profile must not share it.
    EXPECT_EQ(names.count("custom"), 0u);
}

}  // namespace
}  // namespace velmora
