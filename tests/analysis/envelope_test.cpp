/*
 * Checks the reduction of a long series to one minimum and maximum per column, as a plot of
 * limited width needs. Columns are formed either by row number, where rows are shared out evenly
 * and repeat if there are too few, or by time, where a column without rows stays NaN. The inputs
 * are small enough to work out by hand, apart from one of a million rows with planted extremes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "analysis/envelope.h"

namespace velmora {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares exactly, because extremes are picked from the input and not computed. NaN equals
// nothing, so empty columns are tested with isnan instead.
void ExpectColumn(const MinMax& column, double min, double max, const char* what) {
    EXPECT_EQ(column.min, min) << what;
    EXPECT_EQ(column.max, max) << what;
}

TEST(EnvelopeTest, EachColumnHoldsTheExtremesOfItsRows) {
    const std::vector<double> x = {1, 5, -2, 3, 0, 7, 7, -9, 2, 4};
    const std::vector<MinMax> e = MinMaxEnvelope(x.data(), x.size(), 3);  // rows 3, 3, 4
    ASSERT_EQ(e.size(), 3u);
    ExpectColumn(e[0], -2, 5, "rows 0-2");
    ExpectColumn(e[1], 0, 7, "rows 3-5");
    ExpectColumn(e[2], -9, 7, "rows 6-9");
    // A million rows: every row lands in exactly one column and the extremes survive.
    std::mt19937 random(1);
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<double> many(1000000);
    for (double& v : many) {
        v = value(random);
    }
    // The noise stays within -1 and 1, so these two rows must be the extremes of their columns.
    // Row 123457 belongs to column 237 (237.04 rounded down); row 999999 shows that the last
    // column reaches the end.
    many[123457] = 5;
    many[999999] = -5;
    const std::vector<MinMax> wide = MinMaxEnvelope(many.data(), many.size(), 1920);
    ASSERT_EQ(wide.size(), 1920u);
    EXPECT_EQ(wide[123457 * 1920 / 1000000].max, 5);
    EXPECT_EQ(wide.back().min, -5);
}

TEST(EnvelopeTest, FewerRowsThanColumnsAndNaNsBehave) {
    const std::vector<double> x = {1, kNaN, 3};
    // Six columns for three rows: each row fills two neighbouring columns.
    const std::vector<MinMax> e = MinMaxEnvelope(x.data(), x.size(), 6);
    ASSERT_EQ(e.size(), 6u);
    ExpectColumn(e[0], 1, 1, "row 0");
    ExpectColumn(e[1], 1, 1, "row 0 again");
    EXPECT_TRUE(std::isnan(e[2].min) && std::isnan(e[2].max));  // row 1 is NaN
    ExpectColumn(e[5], 3, 3, "row 2");
    const std::vector<double> mixed = {kNaN, 2, kNaN, -1};
    ExpectColumn(MinMaxEnvelope(mixed.data(), mixed.size(), 1)[0], -1, 2, "NaNs skipped");
    EXPECT_TRUE(MinMaxEnvelope(x.data(), 0, 10).empty());
    EXPECT_TRUE(MinMaxEnvelope(x.data(), x.size(), 0).empty());
}

// Columns by time: a pause in the recording leaves its columns empty.
TEST(EnvelopeTest, ColumnsOverTimeKeepGapsAsGaps) {
    const std::vector<double> t = {0.0, 0.5, 1.0, 1.5, 6.0, 6.5, 9.9, 10.0, 12.0};
    const std::vector<double> v = {1, 2, 3, 4, 5, -6, 7, 100, 100};
    // Five columns of 2 s each. The start of the span is included and its end is not.
    const std::vector<MinMax> e = MinMaxEnvelopeOverTime(t.data(), v.data(), t.size(), 0, 10, 5);
    ASSERT_EQ(e.size(), 5u);
    ExpectColumn(e[0], 1, 4, "0-2 s");
    EXPECT_TRUE(std::isnan(e[1].min));  // 2-4 s: nothing recorded
    EXPECT_TRUE(std::isnan(e[2].min));
    ExpectColumn(e[3], -6, 5, "6-8 s");
    ExpectColumn(e[4], 7, 7, "8-10 s, without the rows at 10 s and after");
    // Rows before the span are left out too.
    const std::vector<MinMax> late = MinMaxEnvelopeOverTime(t.data(), v.data(), t.size(), 1, 2, 1);
    ExpectColumn(late[0], 3, 4, "1-2 s");
    for (const MinMax& column : MinMaxEnvelopeOverTime(t.data(), v.data(), t.size(), 5, 5, 3)) {
        EXPECT_TRUE(std::isnan(column.max));
    }
    EXPECT_TRUE(MinMaxEnvelopeOverTime(t.data(), v.data(), t.size(), 0, 10, 0).empty());
    // With no rows the time version still returns its columns, whereas the row version returns
    // none.
    EXPECT_EQ(MinMaxEnvelopeOverTime(nullptr, nullptr, 0, 0, 10, 4).size(), 4u);
}

}  // namespace
}  // namespace velmora
