/*
 * Holds the table of severity profiles, checks custom ones and sorts a velocity into a zone.
 * Lookups by name and the default both read the one table, and ZoneOf treats a custom profile like
 * any other.
 */
#include "severity.h"

#include <cmath>

namespace velmora {

const std::vector<SeverityProfile>& SeverityProfiles() {
    // Built on the first call and kept until the program ends, so references into it stay valid.
    static const std::vector<SeverityProfile> kProfiles = {
        {"iso20816-3-group1-rigid", 2.3, 4.5, 7.1}, {"iso20816-3-group1-flexible", 3.5, 7.1, 11.0},
        {"iso20816-3-group2-rigid", 1.4, 2.8, 4.5}, {"iso20816-3-group2-flexible", 2.3, 4.5, 7.1},
        {"iso10816-1-class1", 0.71, 1.8, 4.5},      {"iso10816-1-class2", 1.12, 2.8, 7.1},
        {"iso10816-1-class3", 1.8, 4.5, 11.2},      {"iso10816-1-class4", 2.8, 7.1, 18.0},
    };
    return kProfiles;
}

const SeverityProfile& DefaultSeverityProfile() {
    // Picks by position, so inserting or moving a row above this one changes the default.
    return SeverityProfiles()[2];
}

std::optional<SeverityProfile> FindSeverityProfile(std::string_view name) {
    for (const SeverityProfile& profile : SeverityProfiles()) {
        if (profile.name == name) {
            return profile;
        }
    }
    return std::nullopt;
}

std::optional<SeverityProfile> CustomSeverityProfile(double boundaryAB, double boundaryBC,
                                                     double boundaryCD, std::string* error) {
    // Stores the reason if the caller wants one and yields nullopt, so each check can refuse in a
    // single return.
    const auto refuse = [&](const char* why) -> std::optional<SeverityProfile> {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    for (const double boundary : {boundaryAB, boundaryBC, boundaryCD}) {
        if (!std::isfinite(boundary) || boundary <= 0) {
            return refuse("zone boundaries must be positive numbers (mm/s)");
        }
    }
    // Strict comparisons: two equal boundaries are refused, as they would leave an empty zone
    // between them.
    if (!(boundaryAB < boundaryBC && boundaryBC < boundaryCD)) {
        return refuse("zone boundaries must increase: A/B < B/C < C/D");
    }
    return SeverityProfile{std::string(kCustomProfileName), boundaryAB, boundaryBC, boundaryCD};
}

Zone ZoneOf(const SeverityProfile& profile, double velocityRms) {
    // Tested from the top down, so the first boundary exceeded decides. With boundaries 1.4, 2.8
    // and 4.5, a value of 2.8 is still B and 2.9 is C.
    if (velocityRms > profile.boundaryCD) {
        return Zone::D;
    }
    if (velocityRms > profile.boundaryBC) {
        return Zone::C;
    }
    if (velocityRms > profile.boundaryAB) {
        return Zone::B;
    }
    return Zone::A;
}

char ZoneLetter(Zone zone) {
    // Depends on the zones being numbered from A = 0 without gaps.
    return static_cast<char>('A' + static_cast<int>(zone));
}

}  // namespace velmora
