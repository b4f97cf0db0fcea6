/*
 * Pins the exact bytes of a CSV recording: header line, data row, time stamp and line ends. A row
 * takes two steps: ValueTexts formats the numbers, then AppendCsvRow joins them with the output
 * text and the stamp, while RowStamp carries state from one row to the next. The expected strings
 * are written out in full, so a changed column order, precision or unit fails here.
 */
#include "record/csv_row.h"

#include <gtest/gtest.h>

#include "record_test_support.h"

namespace velmora {
namespace {

using test::LocalTime;

TEST(CsvRowTest, HeaderLinesAreTheFileFormatsOwn) {
    EXPECT_EQ(HeaderLine(true),
              "xAcc(g),yAcc(g),zAcc(g),xFre(HZ),yFre(HZ),zFre(HZ),xVel(m/s),yVel(m/s),zVel(m/s),"
              "xDisp(m),yDisp(m),zDisp(m),xDc(g),yDc(g),zDc(g),xAc(g),yAc(g),zAc(g),xVp(g),"
              "yVp(g),zVp(g),Output(HZ),Time\r\n");
    EXPECT_EQ(HeaderLine(false),
              "xAcc(m/s2),yAcc(m/s2),zAcc(m/s2),xFre(HZ),yFre(HZ),zFre(HZ),xVel(m/s),yVel(m/s),"
              "zVel(m/s),xDisp(m),yDisp(m),zDisp(m),xDc(m/s2),yDc(m/s2),zDc(m/s2),xAc(m/s2),"
              "yAc(m/s2),zAc(m/s2),xVp(m/s2),yVp(m/s2),zVp(m/s2),Output(HZ),Time\r\n");
}

TEST(CsvRowTest, RowHoldsTwentyThreeFieldsAndEndsWithBlankAndCrLf) {
    MeasurementRecord record;
    record.acc = {0.012345, -1.5, 9.81};
    record.fre = {50, 50.25, 0.0005};
    // With FreSource::Device the frequency columns come from fre, so these values must not show up
    // there. dc is left unset and is expected as 0.000.
    record.freEstimate = {1, 2, 3};
    record.vel = {0.000123, 0, -0.25};
    record.disp = {0.0000016, 1, 2};
    record.ac = {0.1, 0.2, 0.3};
    record.vp = {1.0005, 2, 3};
    ValueTexts texts;
    texts.Format(record, FreSource::Device);
    RowStamp stamp;
    std::string row;
    AppendCsvRow(row, texts, "1000", stamp, LocalTime(2024, 3, 5, 9, 7, 2, 45));
    // Acceleration, velocity and displacement carry six decimals and the other measured values
    // three, so 0.0000016 becomes 0.000002. The blank before the line end belongs to the stamp.
    EXPECT_EQ(row,
              "0.012345,-1.500000,9.810000,50.000,50.250,0.001,0.000123,0.000000,-0.250000,"
              "0.000002,1.000000,2.000000,0.000,0.000,0.000,0.100,0.200,0.300,1.000,2.000,"
              "3.000,1000,2024-3-5 9:7:2'45 \r\n");
}

struct StampCase {
    int year, month, day, hour, minute, second, millisecond;
    const char* text;
};

// One stamp object for all cases, so rows within a second, a new second and a step back
// in time all pass through its per-second cache.
TEST(CsvRowTest, StampHasNoLeadingZerosAndFollowsEverySecond) {
    const StampCase cases[] = {
        {2024, 3, 5, 9, 7, 2, 45, "2024-3-5 9:7:2'45 "},
        {2024, 3, 5, 9, 7, 2, 999, "2024-3-5 9:7:2'999 "},
        {2024, 3, 5, 9, 7, 3, 0, "2024-3-5 9:7:3'0 "},
        {2024, 12, 31, 23, 59, 59, 100, "2024-12-31 23:59:59'100 "},
        {2025, 1, 1, 0, 0, 0, 7, "2025-1-1 0:0:0'7 "},
        {2024, 3, 5, 9, 7, 2, 46, "2024-3-5 9:7:2'46 "},
    };
    RowStamp stamp;
    // The last case returns to the second of the first one with millisecond 46; a cache that
    // noticed only later seconds would still write the 2025 date.
    for (const StampCase& c : cases) {
        std::string text;
        stamp.Append(text,
                     LocalTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond));
        EXPECT_EQ(text, c.text);
    }
}

TEST(CsvRowTest, OnlyHeaderLinesCountAsHeaders) {
    EXPECT_TRUE(StartsWithHeaderLine(HeaderLine(true) + "1,2"));
    EXPECT_TRUE(StartsWithHeaderLine(HeaderLine(false)));
    EXPECT_FALSE(StartsWithHeaderLine("0.1,0.2\r\n" + HeaderLine(true)));
    // Twenty characters end after zAcc, before its unit, and a partial header is not accepted.
    EXPECT_FALSE(StartsWithHeaderLine(HeaderLine(true).substr(0, 20)));
    EXPECT_FALSE(StartsWithHeaderLine(""));
}

TEST(CsvRowTest, EveryLineFeedBecomesCrLf) {
    std::string out = "a";
    AppendWithCrLf(out, "b\nc\n\n");
    EXPECT_EQ(out, "ab\r\nc\r\n\r\n");
}

}  // namespace
}  // namespace velmora
