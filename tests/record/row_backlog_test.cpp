/*
 * Checks a byte-limited store of CSV lines that wait to be written: what Append puts in, what
 * Written takes off the front, and what Trim and Discard drop and count. Beside the text the
 * backlog carries the unit of its first rows, which has to stay right when header lines are
 * dropped. Rows are 10 bytes long here, so a limit translates directly into a number of rows.
 */
#include "record/row_backlog.h"

#include <gtest/gtest.h>

#include "record/csv_row.h"

namespace velmora {
namespace {

std::string Line(char fill) {
    return std::string(8, fill) + "\r\n";  // 10 bytes
}

TEST(RowBacklogTest, KeepsEverythingWithinTheLimit) {
    RowBacklog backlog(30);
    backlog.Append(Line('a') + Line('b'), false);
    // The backlog is not empty, so this true does not replace the unit given with the first rows.
    // The text now has 30 bytes, exactly the limit.
    backlog.Append(Line('c'), true);
    EXPECT_EQ(backlog.Trim(), 0u);
    EXPECT_EQ(backlog.Text(), Line('a') + Line('b') + Line('c'));
    EXPECT_FALSE(backlog.UnitIsG());          // the unit of the first rows
    backlog.Written(Line('a').size(), true);  // the first row went in
    EXPECT_EQ(backlog.Text(), Line('b') + Line('c'));
    EXPECT_TRUE(backlog.UnitIsG());
    backlog.Written(backlog.Text().size(), true);
    EXPECT_TRUE(backlog.Empty());
}

struct TrimCase {
    const char* name;
    std::string text;
    bool unitIsG;
    std::size_t limit;
    std::string kept;
    std::uint64_t dropped;
    bool keptUnitIsG;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the bytes of the struct.
void PrintTo(const TrimCase& c, std::ostream* out) {
    *out << c.name;
}

class RowBacklogTrimTest : public ::testing::TestWithParam<TrimCase> {};

// Only whole lines go, the oldest first; unit headers are not rows, and the rows that stay
// keep the unit of the last header dropped before them.
TEST_P(RowBacklogTrimTest, DropsTheOldestWholeLines) {
    const TrimCase& c = GetParam();
    RowBacklog backlog(c.limit);
    backlog.Append(c.text, c.unitIsG);
    EXPECT_EQ(backlog.Trim(), c.dropped);
    EXPECT_EQ(backlog.Text(), c.kept);
    EXPECT_EQ(backlog.UnitIsG(), c.keptUnitIsG);
}

const std::string g = HeaderLine(true);
const std::string ms2 = HeaderLine(false);
const std::string abcd = Line('a') + Line('b') + Line('c') + Line('d');

// A limit of 20 holds two rows, 19 only one, and 5 none. A header at the front is not counted: in
// DroppedHeaderGoesInFront the 20 bytes are rows b and c alone. The names become parts of test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowBacklogTrimTest,
    ::testing::Values(TrimCase{"ExactFit", abcd, true, 20, Line('c') + Line('d'), 2, true},
                      TrimCase{"OneByteShortDropsAWholeLine", abcd, true, 19, Line('d'), 3, true},
                      TrimCase{"NothingFits", abcd, true, 5, "", 4, true},
                      TrimCase{"DroppedHeaderGoesInFront", Line('a') + ms2 + Line('b') + Line('c'),
                               true, 20, ms2 + Line('b') + Line('c'), 1, false},
                      TrimCase{"HeaderAlreadyInFront", g + Line('a') + ms2 + Line('b'), true,
                               ms2.size() + 10, ms2 + Line('b'), 1, false},
                      TrimCase{"NoHeaderDroppedNoneAdded", Line('a') + Line('b') + Line('c'), false,
                               20, Line('b') + Line('c'), 1, false},
                      TrimCase{"HeaderInFrontDoesNotCount", g + Line('a') + Line('b'), true, 20,
                               g + Line('a') + Line('b'), 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A header put in front by one Trim does not cost a row at the next.
TEST(RowBacklogTest, TrimmingAgainDropsNothingMore) {
    RowBacklog backlog(20);
    backlog.Append(HeaderLine(false) + Line('a') + Line('b') + Line('c'), false);
    EXPECT_EQ(backlog.Trim(), 1u);
    EXPECT_EQ(backlog.Trim(), 0u);
    EXPECT_EQ(backlog.Text(), HeaderLine(false) + Line('b') + Line('c'));
}

TEST(RowBacklogTest, DiscardCountsRowsNotHeaders) {
    RowBacklog backlog(1000);
    backlog.Append(HeaderLine(true) + Line('a') + HeaderLine(false) + Line('b') + Line('c'), true);
    // Five lines go, but two are headers, so 3 is returned.
    EXPECT_EQ(backlog.Discard(), 3u);
    EXPECT_TRUE(backlog.Empty());
}

}  // namespace
}  // namespace velmora
