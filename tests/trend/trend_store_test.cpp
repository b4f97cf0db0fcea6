/*
 * Drives a TrendStore against a real SQLite file in a temporary folder and checks what reached the
 * disk from outside the store, with the sqlite3 tool or a TrendReader. The usual order is
 * AddSensor, Start, queue entries, Finish, then look at counters and rows. Queueing and writing
 * are separate steps, so a test ends the store or polls with WaitUntil before it trusts a count.
 * Some tests queue before Start on purpose, to fill the queue or to hand over a whole history at
 * once.
 */
#include "record/trend_store.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "../record/record_test_support.h"
#include "record/trend_reader.h"
#include "trend_test_support.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::MakeSecond;
using test::QuickOptions;
using test::RunSqliteTool;
using test::WaitUntil;

// Starting on a whole hour makes the first minute row and the first hour row begin at kT0 itself,
// which the expected roll-ups rely on.
constexpr TrendTimeMs kT0 = 1'796'000'400'000;  // 2026-11-30T01:00:00Z, a whole hour
const TrendSensorKey kSensor{"/dev/ttyUSB0", "VT5300", 1};

std::chrono::system_clock::time_point TimeAt(TrendTimeMs timeMs) {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(timeMs));
}

class TrendStoreTest : public ::testing::Test {
  protected:
    // Only the printed text comes back, not the exit code, so a query that fails shows up as a
    // mismatch with the expected rows.
    std::string Tool(const std::string& sql) { return RunSqliteTool(path, sql).out; }

    // Must stay above path, which is built from it: members are initialised in the order of their
    // declaration.
    test::TempFolder folder;
    const std::string path = folder / "trend.sqlite";
};

TEST_F(TrendStoreTest, StoresSecondsAlarmsAndZoneChangesThatTheToolReads) {
    {
        TrendStore store(path, QuickOptions());
        const auto sensor = store.AddSensor(kSensor);
        store.Start();
        // The step from A to B falls on n = 2, so the zone changes are expected at kT0 + 2000.
        const char zones[] = {'A', 'A', 'B', 'B'};
        for (int n = 0; n < 4; ++n) {
            EXPECT_TRUE(store.QueueSecond(sensor, MakeSecond(kT0 + n * 1000, n, zones[n])));
        }
        // The velocity goes away (rate too low), and the Y axis is not measured.
        TrendSecond last = MakeSecond(kT0 + 4000, 4, std::nullopt);
        // Two kinds of absence: a missing velocity still gives X a row with an empty column, while
        // a missing axis gives Y no row at all for this second.
        last.axes[0]->velocityRmsMmS.reset();
        last.axes[1].reset();
        EXPECT_TRUE(store.QueueSecond(sensor, last));
        EXPECT_TRUE(
            store.QueueAlarmRaised(sensor, TrendAxis::X, TrendAlarmLevel::Alert, kT0 + 2000, 2.5));
        EXPECT_TRUE(
            store.QueueAlarmCleared(sensor, TrendAxis::X, TrendAlarmLevel::Alert, kT0 + 4000));
        store.Finish();
        const TrendStoreCounters counters = store.Counters();
        // Entries are counted, not table rows: five seconds, one alarm raised and one cleared make
        // 7, though the seconds fill 14 rows and the alarm just one.
        EXPECT_EQ(counters.queued, 7u);
        EXPECT_EQ(counters.written, 7u);
        EXPECT_EQ(counters.dropped, 0u);
    }

    EXPECT_EQ(Tool("PRAGMA integrity_check;"), "ok\n");
    EXPECT_EQ(Tool("PRAGMA journal_mode;"), "wal\n");
    EXPECT_EQ(Tool("SELECT * FROM trend_sensor;"), "1|/dev/ttyUSB0|VT5300|1\n");
    // The first of these seconds was made with n = 3, so Y has velocity 3 + 0.25, acceleration
    // 0.03 + 1, peak 0.06 + 1 and frequency 50 + 1.
    EXPECT_EQ(Tool("SELECT axis, t_ms, velocity_rms_mm_s, acc_rms_g, acc_peak_g, dominant_hz, "
                   "zone FROM trend_second WHERE t_ms >= 1796000403000 ORDER BY t_ms, axis;"),
              "X|1796000403000|3.0|0.03|0.06|50.0|B\n"
              "Y|1796000403000|3.25|1.03|1.06|51.0|B\n"
              "Z|1796000403000|3.5|2.03|2.06|52.0|B\n"
              "X|1796000404000||0.04|0.08|50.0|\n"
              "Z|1796000404000|4.5|2.04|2.08|52.0|\n");
    EXPECT_EQ(Tool("SELECT axis, level, raised_ms, value_mm_s, cleared_ms FROM trend_alarm;"),
              "X|alert|1796000402000|2.5|1796000404000\n");
    // The first second of a trend is no change; leaving the zones for none is.
    EXPECT_EQ(Tool("SELECT t_ms, axis, zone, velocity_rms_mm_s FROM trend_zone_change "
                   "ORDER BY t_ms, axis;"),
              "1796000402000|X|B|2.0\n1796000402000|Y|B|2.25\n1796000402000|Z|B|2.5\n"
              "1796000404000|X||\n1796000404000|Z||4.5\n");
    // One minute holds all five seconds of X, and one of them had no velocity.
    EXPECT_EQ(Tool("SELECT axis, t_ms, seconds, velocity_seconds, velocity_min_mm_s, "
                   "velocity_mean_mm_s, velocity_max_mm_s, acc_peak_max_g, zone_worst "
                   "FROM trend_minute ORDER BY axis;"),
              "X|1796000400000|5|4|0.0|1.5|3.0|0.08|B\n"
              "Y|1796000400000|4|4|0.25|1.75|3.25|1.06|B\n"
              "Z|1796000400000|5|5|0.5|2.5|4.5|2.08|B\n");
    EXPECT_EQ(Tool("SELECT axis, t_ms, seconds FROM trend_hour ORDER BY axis;"),
              "X|1796000400000|5\nY|1796000400000|4\nZ|1796000400000|5\n");
}

TEST_F(TrendStoreTest, ContinuesASensorsTrendAcrossRestarts) {
    test::FakeClock clock{TimeAt(kT0)};
    TrendStoreOptions options = QuickOptions();
    options.clock = clock.Function();
    {
        // This run has no Finish: leaving the block destroys the store, and the checks below need
        // the queued entries to be on disk by then.
        TrendStore store(path, options);
        const auto sensor = store.AddSensor(kSensor);
        store.Start();
        ASSERT_TRUE(store.QueueSecond(sensor, MakeSecond(kT0, 1, 'C')));
        ASSERT_TRUE(store.QueueSecond(sensor, MakeSecond(kT0 + 1000, 1, 'C')));
        // The program ends while the alarm holds.
        ASSERT_TRUE(
            store.QueueAlarmRaised(sensor, TrendAxis::Y, TrendAlarmLevel::Danger, kT0 + 500, 7.5));
    }
    // The clock now stands at kT0 + 30000, away from both the last stored second and the next one,
    // so the alarm's closing time below can be told from the time of the restart.
    clock.Advance(30s);
    {
        TrendStore store(path, options);
        // Address 2 is added first here, yet kSensor must still be found under id 1 below: the id
        // belongs to the stored key, not to the order of the calls in this run.
        const auto other = store.AddSensor({kSensor.port, kSensor.model, 2});
        const auto sensor = store.AddSensor(kSensor);
        // Adding a key twice is allowed and gives the same handle.
        EXPECT_EQ(store.AddSensor(kSensor), sensor);
        store.Start();
        ASSERT_TRUE(store.QueueSecond(sensor, MakeSecond(kT0 + 60000, 2, 'C')));
        ASSERT_TRUE(store.QueueSecond(sensor, MakeSecond(kT0 + 61000, 2, 'D')));
        ASSERT_TRUE(store.QueueSecond(other, MakeSecond(kT0 + 61000, 3, 'A')));
    }

    TrendReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(path, &error)) << error;
    std::vector<TrendSensorInfo> sensors;
    ASSERT_TRUE(reader.Sensors(&sensors, &error)) << error;
    ASSERT_EQ(sensors.size(), 2u);
    EXPECT_EQ(sensors[0].id, 1);
    EXPECT_EQ(sensors[0].key, kSensor);
    EXPECT_EQ(sensors[0].firstMs, kT0);
    EXPECT_EQ(sensors[0].lastMs, kT0 + 61000);
    EXPECT_EQ(sensors[1].key.address, 2);

    TrendSeries series;
    // Sensor 1 over two minutes covers both runs, so X has the two points of each run, four in
    // all.
    ASSERT_TRUE(reader.Query({1, kT0, kT0 + 120000, 1000}, &series, &error)) << error;
    EXPECT_EQ(series.level, TrendLevel::Seconds);
    EXPECT_EQ(series.axes[0].size(), 4u);
    // Zone C went on over the restart; only D is a change.
    ASSERT_EQ(series.zoneChanges.size(), 3u);
    EXPECT_EQ(series.zoneChanges[0].timeMs, kT0 + 61000);
    EXPECT_EQ(series.zoneChanges[0].zone, 'D');
    // The alarm left open closed at the last second the first run stored.
    ASSERT_EQ(series.alarms.size(), 1u);
    EXPECT_EQ(series.alarms[0].axis, TrendAxis::Y);
    EXPECT_EQ(series.alarms[0].level, TrendAlarmLevel::Danger);
    EXPECT_EQ(series.alarms[0].clearedMs, kT0 + 1000);
}

TEST_F(TrendStoreTest, RefusesWhatCannotBeStoredAndKeepsTheRest) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    TrendStore store(path, QuickOptions());
    const auto sensor = store.AddSensor(kSensor);
    store.Start();

    // The lambdas below capture nothing, which lets them convert to this plain function pointer;
    // they can still read kNaN and kInf because both are constexpr.
    struct Case {
        const char* name;
        void (*spoil)(TrendAxisSecond&);
    };
    const Case cases[] = {
        {"NaN acceleration", [](TrendAxisSecond& v) { v.accRmsG = kNaN; }},
        {"infinite peak", [](TrendAxisSecond& v) { v.accPeakG = kInf; }},
        {"NaN frequency", [](TrendAxisSecond& v) { v.dominantHz = kNaN; }},
        {"infinite velocity", [](TrendAxisSecond& v) { v.velocityRmsMmS = -kInf; }},
        {"zone E", [](TrendAxisSecond& v) { v.zone = 'E'; }},
        {"zone a", [](TrendAxisSecond& v) { v.zone = 'a'; }},
    };
    for (const Case& c : cases) {
        TrendSecond second = MakeSecond(kT0, 1);
        // Only Z is spoiled while X and Y stay valid, so this also shows that one bad axis refuses
        // the whole second.
        c.spoil(*second.axes[2]);
        EXPECT_FALSE(store.QueueSecond(sensor, second)) << c.name;
    }
    // AddSensor has returned just one handle, so the next number belongs to no sensor.
    EXPECT_FALSE(store.QueueSecond(sensor + 1, MakeSecond(kT0, 1))) << "unknown sensor";
    EXPECT_FALSE(store.QueueAlarmRaised(sensor, TrendAxis::X, TrendAlarmLevel::Alert, kT0, kNaN));
    // The cast makes an axis value just past X, Y and Z.
    EXPECT_FALSE(
        store.QueueAlarmCleared(sensor, static_cast<TrendAxis>(3), TrendAlarmLevel::Alert, kT0));
    EXPECT_TRUE(store.QueueSecond(sensor, MakeSecond(kT0 + 1000, 2)));
    store.Finish();

    const TrendStoreCounters counters = store.Counters();
    // Six spoiled seconds, the unknown sensor, the alarm with NaN and the alarm on axis 3 make 9.
    EXPECT_EQ(counters.refused, 9u);
    EXPECT_EQ(counters.written, 1u);
    // Three rows are the three axes of the one accepted second. The minimum time proves that
    // nothing of the refused seconds at kT0 got in.
    EXPECT_EQ(Tool("SELECT count(*), min(t_ms) FROM trend_second;"), "3|1796000401000\n");
    EXPECT_EQ(Tool("SELECT count(*) FROM trend_alarm;"), "0\n");
}

TEST_F(TrendStoreTest, AFullQueueDropsAndCountsAndSaysSoOncePerStart) {
    TrendStoreOptions options = QuickOptions();
    options.queueCapacity = 4;
    TrendStore store(path, options);
    test::StoreReports reports;
    // Attached before Start, so that the writer's first report cannot be missed.
    reports.Attach(store);
    const auto sensor = store.AddSensor(kSensor);
    // No writer yet: the queue fills.
    int accepted = 0;
    for (int n = 0; n < 10; ++n) {
        accepted += store.QueueSecond(sensor, MakeSecond(kT0 + n * 1000, n)) ? 1 : 0;
    }
    // Ten seconds meet four places: the first four stay and the later six are dropped, so a full
    // queue turns away new entries and keeps the old ones.
    EXPECT_EQ(accepted, 4);
    store.Start();
    ASSERT_TRUE(WaitUntil([&] { return store.Counters().written == 4; }));
    // Waited for on its own, because the count of written entries may reach 4 before the report
    // arrives.
    ASSERT_TRUE(WaitUntil([&] { return reports.Failures().size() == 1; }));
    EXPECT_EQ(reports.Failures()[0].path, path);
    EXPECT_EQ(reports.Failures()[0].reason, "the trend's writer falls behind: rows are dropped");
    store.Finish();

    // The store takes entries again after Finish, and with no writer running the queue fills as
    // before: four fit and six are dropped. The results are ignored because the counters below
    // cover them.
    for (int n = 10; n < 20; ++n) {
        (void)store.QueueSecond(sensor, MakeSecond(kT0 + n * 1000, n));
    }
    store.Start();
    store.Finish();
    // The second Start brings one more report, not one for each dropped entry.
    EXPECT_EQ(reports.Failures().size(), 2u);
    EXPECT_TRUE(reports.Resumptions().empty()) << "the database never failed";
    const TrendStoreCounters counters = store.Counters();
    // The counters run on over both starts: 4 + 4 queued and 6 + 6 dropped account for all twenty
    // calls.
    EXPECT_EQ(counters.queued, 8u);
    EXPECT_EQ(counters.written, 8u);
    EXPECT_EQ(counters.dropped, 12u);
    // Each second fills three rows, one for each axis, so distinct times are counted instead of
    // rows.
    EXPECT_EQ(Tool("SELECT count(DISTINCT t_ms) FROM trend_second;"), "8\n");
}

TEST_F(TrendStoreTest, DeletesEachLevelPastItsRetentionInChunks) {
    test::FakeClock clock{TimeAt(kT0)};
    TrendStoreOptions options = QuickOptions();
    options.retention.seconds = 2h;
    options.retention.minutes = 4h;
    options.retention.hours = 0ms;  // for ever
    options.prunePeriod = 0ms;
    // Far below the 720 second rows that are due (240 for each of three axes), so pruning has to
    // take many chunks to get there.
    options.pruneChunk = 50;
    // The clock stands still at kT0, which keeps the cut-offs fixed and the remaining counts exact
    // however long the test runs.
    options.clock = clock.Function();
    TrendStore store(path, options);
    test::StoreReports reports;
    reports.Attach(store);
    const auto sensor = store.AddSensor(kSensor);
    // One second each minute over six hours, zones alternating so that every one is a change.
    constexpr int kMinutes = 6 * 60;
    const TrendTimeMs start = kT0 - kMinutes * 60'000;
    // The queue must hold all 362 entries, as the writer starts only afterwards; the ASSERT stops
    // the test if one is turned away.
    for (int n = 0; n < kMinutes; ++n) {
        ASSERT_TRUE(
            store.QueueSecond(sensor, MakeSecond(start + n * 60'000, n, n % 2 ? 'A' : 'B')));
    }
    ASSERT_TRUE(store.QueueAlarmRaised(sensor, TrendAxis::X, TrendAlarmLevel::Alert, start, 5.0));
    ASSERT_TRUE(
        store.QueueAlarmCleared(sensor, TrendAxis::X, TrendAlarmLevel::Alert, start + 60'000));
    store.Start();
    ASSERT_TRUE(WaitUntil([&] { return store.Counters().written == kMinutes + 2; }));

    // Each call runs the tool anew on the live database, so the polls below see what has been
    // committed so far.
    const auto count = [&](const std::string& table, const std::string& axis) {
        return Tool("SELECT count(*) FROM " + table + " WHERE axis = '" + axis + "';");
    };
    // Everything from two (four) hours ago on stays: 120 (240) per axis.
    EXPECT_TRUE(WaitUntil([&] { return count("trend_second", "Z") == "120\n"; }))
        << count("trend_second", "Z");
    EXPECT_TRUE(WaitUntil([&] { return count("trend_minute", "Z") == "240\n"; }))
        << count("trend_minute", "Z");
    // Zone changes go by the retention of the minutes, not of the seconds: those from n = 120 on
    // stay, which makes 240.
    EXPECT_TRUE(WaitUntil([&] { return count("trend_zone_change", "X") == "240\n"; }))
        << count("trend_zone_change", "X");
    store.Finish();
    EXPECT_TRUE(reports.Failures().empty());
    EXPECT_EQ(count("trend_second", "X"), "120\n");
    EXPECT_EQ(count("trend_minute", "X"), "240\n");
    // The hours stay whole: their roll-ups were made before their seconds went.
    EXPECT_EQ(Tool("SELECT count(*), sum(seconds) FROM trend_hour WHERE axis = 'Y';"), "6|360\n");
    // The alarm was cleared almost six hours before the clock's time, past both limits, and still
    // stays.
    EXPECT_EQ(Tool("SELECT count(*) FROM trend_alarm;"), "1\n");
    EXPECT_EQ(Tool("PRAGMA integrity_check;"), "ok\n");
}

}  // namespace
}  // namespace velmora
