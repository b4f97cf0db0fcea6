// The window's condition pieces that need no window: the settings of section "Condition"
// (broken values fall back), the event log, the trend's lines with their gaps, and desktop
// notifications through a session bus of the test's own.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "app/alarm_log.h"
#include "app/condition_settings.h"
#include "app/desktop_notifier.h"
#include "app/ini_file.h"
#include "app/trend_plot.h"
#include "app_fixture.h"
#include "notification_bus.h"

namespace velmora::test {
namespace {

// The tests drive the condition pieces directly with made-up input and no window, covering
// settings, the alarm log, trend lines and the notifier. ReadSection puts the given text under a
// "[Condition]" header in a temporary file, parses it and returns the result by value, so the
// directory can vanish with the function. The settings tests compare the parsed fields, the limits
// derived from them and the number of problems reported. The log and the trend plot take
// hand-written times in milliseconds, while the notifier needs a running bus, with its service
// started halfway through the test.
ConditionSettingsRead ReadSection(const std::string& section) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Config.ini");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("[Condition]\n" + section).c_str());
    file.close();
    return ReadConditionSettings(CIniFile(path));
}

// Each row gives the section's text and what must come out of it. PROFILE=custom without CUSTOM is
// one problem; with a CUSTOM that cannot be used it is two, one for each key. ALERT=5 over
// DANGER=3 is a single problem for the pair, and both levels go back to the profile's 2.8 and 4.5.
TEST(ConditionSettingsTest, ValuesAndWhatBrokenOnesFallBackTo) {
    const struct {
        const char* name;
        const char* section;
        const char* profile;
        double alert;  // the levels in use
        // Zero means the level is off: the Custom row sets DANGER=0 and expects 0 without a
        // problem, not the boundary 6 of its profile.
        double danger;
        // Whole percent as in the file, whereas the limits hold a fraction.
        int hysteresis;
        int delay;
        bool notify;
        size_t problems;
    } cases[] = {
        {"Absent", "", "iso20816-3-group2-rigid", 2.8, 4.5, 10, 5, false, 0},
        {"Chosen", "PROFILE=iso20816-3-group1-flexible\nNOTIFY=1\n", "iso20816-3-group1-flexible",
         7.1, 11.0, 10, 5, true, 0},
        {"Custom", "PROFILE=custom\nCUSTOM=1,2.5,6\nALERT=2\nDANGER=0\nHYSTERESIS=20\nDELAY=3\n",
         "custom", 2, 0, 20, 3, false, 0},
        {"UnknownProfile", "PROFILE=iso9999\n", "iso20816-3-group2-rigid", 2.8, 4.5, 10, 5, false,
         1},
        {"CustomWithoutBoundaries", "PROFILE=custom\n", "iso20816-3-group2-rigid", 2.8, 4.5, 10, 5,
         false, 1},
        {"CustomDecreasing", "PROFILE=custom\nCUSTOM=4.5,2.8,1.4\n", "iso20816-3-group2-rigid", 2.8,
         4.5, 10, 5, false, 2},
        {"CustomNotNumbers", "PROFILE=custom\nCUSTOM=a,b,c\n", "iso20816-3-group2-rigid", 2.8, 4.5,
         10, 5, false, 2},
        {"BrokenNumbers", "ALERT=-1\nDANGER=lots\nHYSTERESIS=abc\nDELAY=0\nNOTIFY=7\n",
         "iso20816-3-group2-rigid", 2.8, 4.5, 10, 5, false, 5},
        {"AlertAboveDanger", "ALERT=5\nDANGER=3\n", "iso20816-3-group2-rigid", 2.8, 4.5, 10, 5,
         false, 1},
        {"WrongCaseAndHuge", "PROFILE=ISO20816-3-GROUP2-RIGID\nDELAY=99999999999\n",
         "iso20816-3-group2-rigid", 2.8, 4.5, 10, 5, false, 2},
    };
    for (const auto& c : cases) {
        const ConditionSettingsRead read = ReadSection(c.section);
        const AlarmLimits limits = read.settings.Limits();
        EXPECT_EQ(read.settings.profile.name, c.profile) << c.name;
        EXPECT_DOUBLE_EQ(limits.alert, c.alert) << c.name;
        EXPECT_DOUBLE_EQ(limits.danger, c.danger) << c.name;
        // The default 10 becomes 0.10 here.
        EXPECT_DOUBLE_EQ(limits.hysteresis, c.hysteresis / 100.0) << c.name;
        EXPECT_EQ(limits.delaySeconds, c.delay) << c.name;
        EXPECT_EQ(read.settings.notify, c.notify) << c.name;
        EXPECT_EQ(read.problems.size(), c.problems) << c.name;
        // An empty text means the limits fit together. This must hold for broken input too, since
        // the fallback has to leave a usable pair of levels.
        EXPECT_EQ(AlarmLimitsError(limits), "") << c.name;
    }
}

// Only what changed is written, and what is written reads back the same.
TEST(ConditionSettingsTest, WritesWhatChangedAndReadsItBack) {
    QTemporaryDir dir;
    CIniFile settings(dir.filePath("Config.ini"));
    // The file does not exist yet, so this reads the defaults.
    const ConditionSettings before = ReadConditionSettings(settings).settings;
    ConditionSettings after = before;
    after.profile = *FindSeverityProfile("iso10816-1-class3");
    // The writer gets both states and stores the difference, so "before" must be what the file
    // currently stands for.
    ASSERT_TRUE(WriteConditionSettings(settings, before, after));
    QFile file(settings.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing the whole file shows that no unchanged key was written along with the profile.
    EXPECT_EQ(file.readAll().toStdString(), "[Condition]\nPROFILE=iso10816-1-class3\n");

    // The second step starts from what was just stored and changes every field set below at once.
    ConditionSettings custom = after;
    custom.custom = CustomSeverityProfile(1.25, 2.5, 6.3);
    // The profile in use is a copy of the custom one, so it has to be set after the boundaries.
    custom.profile = *custom.custom;
    custom.alert = 0.0;  // off
    custom.danger = 7.5;
    custom.hysteresisPercent = 15;
    custom.delaySeconds = 2;
    custom.notify = true;
    custom.enabled = false;
    ASSERT_TRUE(WriteConditionSettings(settings, after, custom));
    const ConditionSettingsRead read = ReadConditionSettings(settings);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_TRUE(read.settings == custom);
    // Numbers are written in their short form, without padding zeros.
    EXPECT_EQ(settings.GetString("CUSTOM", 64, "Condition"), "1.25,2.5,6.3");
}

TEST(AlarmLogTest, RaisedOpensClearedClosesTheSameAxisAndLevel) {
    AlarmLog log;
    const auto event = [](AlarmEvent::Kind kind, int axis, AlarmLevel level, double value) {
        return AlarmEvent{kind, axis, level, value, 0};
    };
    using K = AlarmEvent::Kind;
    // The time passed with the events is the one the log stores as raised or cleared.
    log.Take({event(K::Raised, 0, AlarmLevel::Alert, 3.0)}, 1000);
    // Axis 0 now has two open entries, because Danger is an entry of its own beside the Alert. The
    // order is 0: axis 0 Alert, 1: axis 0 Danger, 2: axis 2 Alert.
    log.Take(
        {event(K::Raised, 0, AlarmLevel::Danger, 4.6), event(K::Raised, 2, AlarmLevel::Alert, 2.9)},
        2000);
    EXPECT_EQ(log.Worst(), AlarmLevel::Danger);
    log.Take({event(K::Cleared, 0, AlarmLevel::Danger, 4.0)}, 3000);
    // Clearing Danger closes entry 1 alone; entries 0 and 2 are still open, so the worst level
    // drops to Alert and not to None.
    EXPECT_EQ(log.Worst(), AlarmLevel::Alert);
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[1].clearedMs, 3000);
    EXPECT_EQ(log.entries()[1].clearedValueMmS, 4.0);
    EXPECT_FALSE(log.entries()[0].clearedMs);

    // The sensor goes away: what is open ends then, without a value.
    const std::uint64_t version = log.version();
    // Entries 0 and 2 are still open and come back as the two that ended; entry 1 was cleared
    // before and keeps its time of 3000.
    const std::vector<AlarmLogEntry> ended = log.EndOpen(4000);
    EXPECT_EQ(ended.size(), 2u);
    // The version grows when entries end, so a reader that compares versions notices the change.
    EXPECT_GT(log.version(), version);
    EXPECT_EQ(log.Worst(), AlarmLevel::None);
    EXPECT_EQ(log.entries()[2].clearedMs, 4000);
    EXPECT_FALSE(log.entries()[2].clearedValueMmS);
    EXPECT_TRUE(log.EndOpen(5000).empty());

    // The same axis and level is raised over and over without being cleared, and each raise still
    // adds an entry.
    for (int i = 0; i < 2000; ++i) {
        log.Take({event(K::Raised, 1, AlarmLevel::Alert, 3)}, 5000 + i);
    }
    EXPECT_EQ(log.entries().size(), AlarmLog::kCapacity);
    // The oldest entries are dropped first. The raises run from 5000 to 6999, and with the front
    // at 6000 the last thousand remain.
    EXPECT_EQ(log.entries().front().raisedMs, 5000 + 1000);
}

// Points in the middle of what they stand for; a line breaks where a point has no velocity
// and where the program was not running.
TEST(TrendPlotTest, LinesBreakAtGapsAndMissingVelocities) {
    TrendSeries series;
    series.level = TrendLevel::Minutes;
    const auto point = [](TrendTimeMs timeMs, std::optional<double> velocity) {
        TrendPoint p;
        p.timeMs = timeMs;
        p.velocityMeanMmS = velocity;
        return p;
    };
    // Each point stands for one minute, so its key lies 30 s after its start: 0 ms gives 30 and
    // 60000 ms gives 90. The jump from 150 to 630 gets an extra key halfway, at 390, whose missing
    // value breaks the line.
    series.axes[0] = {point(0, 1.0), point(60000, 2.0), point(120000, std::nullopt),
                      point(600000, 3.0)};
    // An alarm is a moment and not a span, so its 90000 ms becomes 90 s without the half minute
    // added to points.
    series.alarms.push_back({TrendAxis::Y, TrendAlarmLevel::Danger, 90000, 4.7, std::nullopt});
    TrendPlot plot;
    FillTrendPlot(series, plot);
    const std::vector<double> keys = {30, 90, 150, 390, 630};
    ASSERT_EQ(plot.keys[0], keys);
    EXPECT_EQ(plot.values[0][0], 1.0);
    EXPECT_EQ(plot.values[0][1], 2.0);
    // NaN is unequal to itself, so it has to be tested with isnan.
    EXPECT_TRUE(std::isnan(plot.values[0][2]));
    EXPECT_TRUE(std::isnan(plot.values[0][3]));  // nine minutes without a point
    EXPECT_EQ(plot.values[0][4], 3.0);
    EXPECT_TRUE(plot.keys[1].empty());
    ASSERT_EQ(plot.alarms.size(), 1u);
    EXPECT_EQ(plot.alarms[0].axis, 1);
    EXPECT_TRUE(plot.alarms[0].danger);
    EXPECT_EQ(plot.alarms[0].raisedS, 90);
    // An alarm that has not cleared has NaN as its end.
    EXPECT_TRUE(std::isnan(plot.alarms[0].clearedS));
}

// The service receives what an alarm sends; a bus without the service, or no bus at all,
// is no error.
TEST(DesktopNotifierTest, ServiceReceivesItAndAMissingOneIsNoError) {
    NotificationBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start (scripts/setup.sh)";
    {
        DesktopNotifier withoutService(bus.address());
        withoutService.Notify("Danger on axis X", "X: 22.07 mm/s RMS", true);
        // Gives the event loop time to handle the bus's error reply while the notifier still
        // exists.
        Pump(200);
        // Counts what was handed to the bus, whether or not a service took it; without a
        // connection the count stays 0.
        EXPECT_EQ(withoutService.sent(), 1);
    }
    DesktopNotifier nowhere("unix:path=/nonexistent/velmora-test-bus");
    nowhere.Notify("Alert on axis Y", "", false);
    EXPECT_EQ(nowhere.sent(), 0);

    // Started only now, because the first notifier needed a bus without the service.
    ASSERT_TRUE(bus.StartService());
    DesktopNotifier notifier(bus.address());
    notifier.Notify("Danger on axis X", "X: 22.07 mm/s RMS", true);
    notifier.Notify("Alert on axis Z", "Z: 3.10 mm/s RMS", false);
    // Delivery is asynchronous, so both must have arrived before they are indexed.
    ASSERT_TRUE(WaitUntil([&] { return bus.received().size() == 2; }, 5000));
    EXPECT_EQ(bus.received()[0].appName, "Velmora");
    EXPECT_EQ(bus.received()[0].summary, "Danger on axis X");
    EXPECT_EQ(bus.received()[0].body, "X: 22.07 mm/s RMS");
    // The last argument of Notify picks the urgency: true gives 2 (critical), false gives 1
    // (normal).
    EXPECT_EQ(bus.received()[0].urgency, 2);
    EXPECT_EQ(bus.received()[1].urgency, 1);
}

}  // namespace
}  // namespace velmora::test
