/*
 * Checks what TrendReader gives back from a file that TrendWriter filled, and the reasons it gives
 * for files it cannot use. The fixture writes one file for the whole suite and its tests only read
 * it, mostly through Query, which opens a new reader on each call so that no reader state passes
 * between queries. The expected counts, alarms and zone changes follow from the times laid down in
 * SetUpTestSuite, so a change there shifts the numbers in the tests. The last test makes its own
 * folder and files instead.
 */
#include "record/trend_reader.h"

#include <string>

#include <gtest/gtest.h>

#include "../record/record_test_support.h"
#include "record/trend_writer.h"
#include "trend_test_support.h"

namespace velmora {
namespace {

using test::MakeSecond;

constexpr TrendTimeMs kHour = 3'600'000;
constexpr TrendTimeMs kDay = 24 * kHour;
// A whole hour (498889 * 3600000), so the thirty days before it cover exactly 720 hours and the
// last hour exactly 60 minutes. Off the hour, the ranges would touch one hour or minute more and
// the expected counts would no longer hold.
constexpr TrendTimeMs kEnd = 1'796'000'400'000;  // 2026-11-30T01:00:00Z
constexpr TrendTimeMs kBegin = kEnd - 30 * kDay;
const TrendSensorKey kSensor{"/dev/ttyUSB0", "VT5300", 1};

TrendEntry SecondEntry(TrendTimeMs timeMs, double n, std::optional<char> zone = 'A') {
    TrendEntry entry;
    entry.second = MakeSecond(timeMs, n, zone);
    return entry;
}

// The time goes into the entry itself, while a second carries its own. Raised and cleared entries
// get the same level and value, which the event test reads back.
TrendEntry AlarmEntry(TrendEntry::Kind kind, TrendTimeMs timeMs, TrendAxis axis = TrendAxis::X) {
    TrendEntry entry;
    entry.kind = kind;
    entry.axis = axis;
    entry.level = TrendAlarmLevel::Danger;
    entry.timeMs = timeMs;
    entry.valueMmS = 9.5;
    return entry;
}

// Thirty days with one second every ten minutes, then a last hour of every second; alarms
// before, across and after a range of the last day; zones that change with each sparse second.
class TrendReaderTest : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite. The writer goes out of scope at the end,
    // before a reader opens the file.
    static void SetUpTestSuite() {
        folder_ = new test::TempFolder();
        TrendWriter writer(Path(), 1000);
        std::vector<TrendEntry> entries;
        for (TrendTimeMs t = kBegin; t < kEnd - kHour; t += 600'000) {
            // The first second gets B, the next A, and so on. The 4314th and last gets A, the zone
            // of the dense hour that follows, so the step into that hour is no zone change.
            entries.push_back(SecondEntry(t, 1, entries.size() % 2 ? 'A' : 'B'));
        }
        for (TrendTimeMs t = kEnd - kHour; t < kEnd; t += 1000) {
            entries.push_back(SecondEntry(t, 2));
        }
        using Kind = TrendEntry::Kind;
        // The list keeps each raise ahead of its clear, and X is raised again only after its first
        // alarm was cleared. Z and the second X alarm stay open.
        entries.push_back(AlarmEntry(Kind::AlarmRaised, kEnd - 3 * kHour));
        entries.push_back(AlarmEntry(Kind::AlarmCleared, kEnd - 2 * kHour - 1));  // before
        entries.push_back(AlarmEntry(Kind::AlarmRaised, kEnd - 2 * kHour - 1, TrendAxis::Y));
        entries.push_back(AlarmEntry(Kind::AlarmCleared, kEnd - 2 * kHour, TrendAxis::Y));  // at
        entries.push_back(AlarmEntry(Kind::AlarmRaised, kEnd - 90 * 60'000, TrendAxis::Z));
        entries.push_back(AlarmEntry(Kind::AlarmRaised, kEnd - kHour, TrendAxis::X));  // open
        writer.Write(entries, {kSensor});
    }
    static void TearDownTestSuite() { delete folder_; }
    static std::string Path() { return *folder_ / "trend.sqlite"; }

    TrendSeries Query(TrendTimeMs from, TrendTimeMs to, std::size_t maxPoints) {
        TrendReader reader;
        std::string error;
        EXPECT_TRUE(reader.Open(Path(), &error)) << error;
        TrendSeries series;
        // Sensor 1 is the id the file gives the only key written. ASSERT cannot be used in a
        // function that returns a value, so after a failure the series still goes back, perhaps
        // empty; callers check sizes before they index.
        EXPECT_TRUE(reader.Query({1, from, to, maxPoints}, &series, &error)) << error;
        return series;
    }

    static test::TempFolder* folder_;
};

// Static because the suite's set-up is static and each test gets a fixture object of its own.
test::TempFolder* TrendReaderTest::folder_ = nullptr;

TEST_F(TrendReaderTest, DrawsTheFinestLevelThatFitsTheLimit) {
    // Points per axis on each level: 30 days hold 4314 sparse seconds and 3600 in the
    // last hour, 4374 minutes, 720 hours.
    struct Case {
        const char* name;
        TrendTimeMs from;
        std::size_t maxPoints;
        TrendLevel level;
        std::size_t points;
    };
    // The limit is inclusive and counts the points of one axis, not of all three: 3600 seconds fit
    // 3600, and at 3599 the same hour falls back to 60 minutes. The last day has 23 sparse hours
    // of 6 seconds, 138, besides the dense 3600. Over 30 days the 7914 seconds exceed 5000, but
    // the 4374 minutes fit.
    const Case cases[] = {
        {"last hour, seconds fit", kEnd - kHour, 3600, TrendLevel::Seconds, 3600},
        {"last hour, one too many seconds", kEnd - kHour, 3599, TrendLevel::Minutes, 60},
        {"last day, sparse seconds fit", kEnd - kDay, 4000, TrendLevel::Seconds, 3600 + 138},
        {"30 days, minutes fit", kBegin, 5000, TrendLevel::Minutes, 4374},
        {"30 days, hours fit", kBegin, 1000, TrendLevel::Hours, 720},
        {"30 days, nothing fits: hours", kBegin, 100, TrendLevel::Hours, 720},
    };
    for (const Case& c : cases) {
        const TrendSeries series = Query(c.from, kEnd, c.maxPoints);
        EXPECT_EQ(series.level, c.level) << c.name;
        for (const auto& points : series.axes) {
            EXPECT_EQ(points.size(), c.points) << c.name;
        }
    }
}

TEST_F(TrendReaderTest, PointsCarryTheirLevelsNumbers) {
    // Starts half way through a minute. The 3570 seconds left exceed 100, so minutes are drawn,
    // and the first point lies 30 s before the start asked for with all its 60 seconds counted.
    const TrendSeries minutes = Query(kEnd - kHour + 30'000, kEnd, 100);
    ASSERT_EQ(minutes.level, TrendLevel::Minutes);
    // The minute the range begins in is part of it.
    ASSERT_EQ(minutes.axes[2].size(), 60u);
    const TrendPoint& first = minutes.axes[2].front();
    EXPECT_EQ(first.timeMs, kEnd - kHour);
    EXPECT_EQ(first.seconds, 60);
    EXPECT_EQ(first.velocitySeconds, 60);
    EXPECT_DOUBLE_EQ(*first.velocityMeanMmS, 2.5);  // n + 0.25 axis
    EXPECT_DOUBLE_EQ(first.accPeakMaxG, 2.04);
    EXPECT_EQ(first.zone, 'A');

    const TrendSeries seconds = Query(kEnd - 2000, kEnd, 100);
    ASSERT_EQ(seconds.level, TrendLevel::Seconds);
    ASSERT_EQ(seconds.axes[1].size(), 2u);
    EXPECT_EQ(seconds.axes[1][1].timeMs, kEnd - 1000);
    EXPECT_EQ(seconds.axes[1][1].seconds, 1);
    EXPECT_DOUBLE_EQ(*seconds.axes[1][1].velocityMaxMmS, 2.25);
    EXPECT_DOUBLE_EQ(seconds.axes[1][1].dominantHz, 51);
}

TEST_F(TrendReaderTest, EventsAreThoseOfTheRange) {
    // The range holds 7 or fewer points per axis for each sparse hour and 3600 for the dense one,
    // 3606 in all, so the limit of 5000 keeps it on seconds, the level at which zone changes are
    // expected.
    const TrendSeries series = Query(kEnd - 2 * kHour, kEnd, 5000);
    // The alarm cleared before the range is left out; one cleared at its start is not.
    ASSERT_EQ(series.alarms.size(), 3u);
    EXPECT_EQ(series.alarms[0].axis, TrendAxis::Y);
    EXPECT_EQ(series.alarms[0].clearedMs, kEnd - 2 * kHour);
    EXPECT_EQ(series.alarms[1].axis, TrendAxis::Z);
    EXPECT_EQ(series.alarms[1].level, TrendAlarmLevel::Danger);
    EXPECT_DOUBLE_EQ(series.alarms[1].valueMmS, 9.5);
    EXPECT_EQ(series.alarms[2].raisedMs, kEnd - kHour);
    EXPECT_FALSE(series.alarms[2].clearedMs);
    // Six sparse seconds an hour, each a zone change on three axes, and the last hour's A.
    EXPECT_EQ(series.zoneChanges.size(), 6u * 3);
    const TrendSeries minutes = Query(kBegin, kEnd, 5000);
    ASSERT_EQ(minutes.level, TrendLevel::Minutes);
    EXPECT_TRUE(minutes.zoneChanges.empty()) << "minutes carry their worst zone instead";
}

TEST_F(TrendReaderTest, AnUnknownSensorHasNoPoints) {
    TrendReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(Path(), &error)) << error;
    std::optional<std::int64_t> id;
    ASSERT_TRUE(reader.FindSensor(kSensor, &id, &error)) << error;
    EXPECT_EQ(id, 1);
    // The id still holds 1 from the call before, so this also shows that a sensor not found clears
    // it and is no error.
    ASSERT_TRUE(reader.FindSensor({kSensor.port, kSensor.model, 9}, &id, &error)) << error;
    EXPECT_FALSE(id);
    TrendSeries series;
    // An id that is not in the file is no error either: no points fit any limit, so the level
    // stays at the finest.
    ASSERT_TRUE(reader.Query({7, kBegin, kEnd, 100}, &series, &error)) << error;
    EXPECT_EQ(series.level, TrendLevel::Seconds);
    EXPECT_TRUE(series.axes[0].empty());
    EXPECT_TRUE(series.alarms.empty());
}

TEST(TrendReaderFileTest, SaysWhyAFileCannotBeRead) {
    test::TempFolder folder;
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        const char* reason;
    };
    const Case cases[] = {
        {"missing", nullptr, "cannot open the database: No such file or directory"},
        {"empty", "", "the database holds no trend yet"},
        {"text", "time,x,y,z\n", "the file is not a database"},
    };
    for (const Case& c : cases) {
        // The case's name is also its file name, so the cases do not meet in the shared folder.
        const std::string path = folder / c.name;
        if (c.content != nullptr) {
            test::WriteFile(path, c.content);
        }
        TrendReader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(path, &error)) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
    }
    const std::string other = folder / "other.sqlite";
    test::RunSqliteTool(other, "CREATE TABLE notes(text TEXT);");
    TrendReader reader;
    std::string error;
    EXPECT_FALSE(reader.Open(other, &error));
    EXPECT_EQ(error, "the file is another program's database");
}

}  // namespace
}  // namespace velmora
