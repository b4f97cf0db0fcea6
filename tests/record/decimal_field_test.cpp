// The number and time-stamp fields of a recording, read against the C library's own
// strtod and timegm.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "record/decimal_field.h"
#include "record/row_stamp_text.h"

namespace velmora {
namespace {

// Compares the stored bytes, because == takes 0.0 and -0.0 as equal and would miss a lost sign in
// a field such as -0.000000.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

double Parsed(const std::string& text) {
    // Starts from a nonzero marker, so success reported without a stored result shows up in the
    // caller's comparison.
    double value = -12345;
    EXPECT_TRUE(ParseDecimalField(text.data(), text.data() + text.size(), value)) << text;
    return value;
}

// Every text the recorder writes, and the general forms beside them, give strtod's double.
TEST(DecimalFieldTest, GivesTheSameDoubleAsStrtod) {
    std::mt19937_64 random(20240305);
    std::uniform_real_distribution<double> small(-20, 20);
    std::uniform_int_distribution<int> exponent(-30, 30);
    char text[64];
    for (int i = 0; i < 200000; ++i) {
        // The remainder keeps the exponent's sign, so the scale runs from 1e-7 to 1e7 and
        // magnitudes stay within 2e8; even %.12f then fits easily in the 64 bytes of text.
        const double value = small(random) * std::pow(10.0, exponent(random) % 8);
        const char* formats[] = {"%.6f", "%.3f", "%.17g", "%.3e", "%.0f", "%.12f"};
        std::snprintf(text, sizeof text, formats[i % 6], value);
        const double expected = std::strtod(text, nullptr);
        ASSERT_TRUE(SameBits(Parsed(text), expected)) << text;
    }
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, so it checks rounding to even.
    // The 21 digits before the point in the longest text exceed a 64-bit integer.
    for (const char* t :
         {"0", "-0.000000", "1000", "0.5", ".5", "5.", "123456789012345678901.5",
          "9007199254740993", "0.000000000000000000000001", "1e308", "inf", "-inf", "nan"}) {
        const double expected = std::strtod(t, nullptr);
        // NaN has many bit patterns, so the bits are not compared for it.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(Parsed(t))) << t;
        } else {
            EXPECT_TRUE(SameBits(Parsed(t), expected)) << t;
        }
    }
}

TEST(DecimalFieldTest, RefusesWhatIsNotOneNumber) {
    for (const char* t :
         {"", "-", ".", "1.2.3", "12a", " 1", "1 ", "0x10", "1e", "--1", "1e999", "abc", "1,5"}) {
        double value = 0;
        const std::string text = t;
        EXPECT_FALSE(ParseDecimalField(text.data(), text.data() + text.size(), value)) << t;
    }
    // Up to a separator: where the field ends, or nothing when it is not a number.
    const std::string row = "0.125,-3,x,4e2";
    const char* end = row.data() + row.size();
    double value = 0;
    const char* at = ParseDecimalUntil(row.data(), end, ',', value);
    // The result points at the separator, here offset 5, and the next field starts one past it.
    // The assertion is fatal because the next call builds on this pointer.
    ASSERT_EQ(at, row.data() + 5);
    EXPECT_EQ(value, 0.125);
    at = ParseDecimalUntil(at + 1, end, ',', value);
    ASSERT_EQ(at, row.data() + 8);
    EXPECT_EQ(value, -3);
    EXPECT_EQ(ParseDecimalUntil(at + 1, end, ',', value), nullptr);
    // A refused field gives no position to go on from, so the last field is addressed directly at
    // offset 11. No comma follows 4e2, so the end of the range is returned.
    EXPECT_EQ(ParseDecimalUntil(row.data() + 11, end, ',', value), end);
    EXPECT_EQ(value, 400);
}

// timegm reads the fields as UTC, so neither the machine's time zone nor daylight saving shifts
// the expected value. It also carries second 60 into the next minute: 2016-12-31 23:59:60'500
// equals 2017-1-1 0:0:0'500.
std::int64_t TimegmMs(int year, int month, int day, int hour, int minute, int second, int ms) {
    std::tm civil{};
    civil.tm_year = year - 1900;
    civil.tm_mon = month - 1;
    civil.tm_mday = day;
    civil.tm_hour = hour;
    civil.tm_min = minute;
    civil.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&civil)) * 1000 + ms;
}

TEST(RowStampTextTest, StampsAreMillisecondsOfTheWrittenClock) {
    struct Case {
        const char* text;
        int year, month, day, hour, minute, second, ms;
    } cases[] = {
        {"2024-3-5 9:7:2'45 ", 2024, 3, 5, 9, 7, 2, 45},
        {"2024-3-5 9:7:2'45", 2024, 3, 5, 9, 7, 2, 45},
        {"2024-12-31 23:59:59'999 ", 2024, 12, 31, 23, 59, 59, 999},
        {"2024-2-29 0:0:0'0 ", 2024, 2, 29, 0, 0, 0, 0},
        {"2000-2-29 12:0:0'5 ", 2000, 2, 29, 12, 0, 0, 5},
        {"1970-1-1 0:0:0'0 ", 1970, 1, 1, 0, 0, 0, 0},
        {"2016-12-31 23:59:60'500 ", 2016, 12, 31, 23, 59, 60, 500},
    };
    for (const Case& c : cases) {
        const auto ms = ParseRowStamp(c.text);
        ASSERT_TRUE(ms) << c.text;
        EXPECT_EQ(*ms, TimegmMs(c.year, c.month, c.day, c.hour, c.minute, c.second, c.ms))
            << c.text;
    }
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const int year = 1971 + static_cast<int>(random() % 130);
        const int month = 1 + static_cast<int>(random() % 12);
        // Day 28 exists in every month, so each generated date is valid. The years run from 1971
        // to 2100, which takes in the leap year 2000 and the non-leap year 2100.
        const int day = 1 + static_cast<int>(random() % 28);
        EXPECT_EQ(DaysFromCivil(year, month, day) * 86400000,
                  TimegmMs(year, month, day, 0, 0, 0, 0));
    }
    // Many of these are near misses: one trailing blank is accepted but two are not, second 60
    // passes but 61 does not, and 29 February needs a leap year.
    for (const char* bad :
         {"", "2024-3-5", "2024-3-5 9:7:2", "2024-3-5 9:7:2'", "2024-0-5 9:7:2'0",
          "2024-13-5 9:7:2'0", "2023-2-29 9:7:2'0", "2024-4-31 9:7:2'0", "2024-3-5 24:7:2'0",
          "2024-3-5 9:60:2'0", "2024-3-5 9:7:61'0", "2024-3-5 9:7:2'1000", "2024-3-5 9:7:2'45  ",
          "2024/3/5 9:7:2'45", "02024-3-5 9:7:2'45", "2024-3-5 9:7:2'45 x", "-2024-3-5 9:7:2'45"}) {
        EXPECT_FALSE(ParseRowStamp(bad)) << bad;
    }
}

}  // namespace
}  // namespace velmora
