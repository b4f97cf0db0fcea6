#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analysis/alarm_monitor.h"

namespace velmora {
namespace {

// Limits of the default profile (group 2 rigid): alert 2.8, danger 4.5 mm/s.
AlarmLimits Defaults() {
    return DefaultAlarmLimits(DefaultSeverityProfile());
}

// Feeds one axis a value a second from t = 1 and writes each event as
// "time kind level value", e.g. "5 raised alert 3".
std::vector<std::string> FeedSeconds(AlarmMonitor& monitor,
                                     const std::vector<std::optional<double>>& values, int axis = 0,
                                     double start = 1) {
    std::vector<std::string> log;
    double time = start;
    for (const auto& value : values) {
        for (const AlarmEvent& event : monitor.Feed(axis, time, value)) {
            char text[80];
            std::snprintf(text, sizeof text, "%g %s %s %g", event.time,
                          event.kind == AlarmEvent::Kind::Raised ? "raised" : "cleared",
                          AlarmLevelName(event.level), event.value);
            EXPECT_EQ(event.axis, axis);
            log.push_back(text);
        }
        time += 1;
    }
    return log;
}

TEST(AlarmMonitorTest, ASpikeRaisesNothingAndFiveSecondsDo) {
    AlarmMonitor monitor(Defaults());
    EXPECT_TRUE(FeedSeconds(monitor, {1, 1, 30, 1, 1, 3, 3, 3, 3, 1}).empty());
    EXPECT_EQ(monitor.WorstLevel(), AlarmLevel::None);
    const auto log = FeedSeconds(monitor, {3, 3, 3, 3, 3.5, 3}, 0, 20);
    EXPECT_EQ(log, std::vector<std::string>{"24 raised alert 3.5"});
    EXPECT_EQ(monitor.Level(0), AlarmLevel::Alert);
    EXPECT_EQ(monitor.WorstLevel(), AlarmLevel::Alert);
}

// Raised at 2.8, cleared only below 2.52 held for five seconds.
TEST(AlarmMonitorTest, ClearingNeedsTheHysteresisAndTheDelay) {
    AlarmMonitor monitor(Defaults());
    ASSERT_EQ(FeedSeconds(monitor, {3, 3, 3, 3, 3}).size(), 1u);
    // Between the clearing point and the boundary, and a short dip: still raised.
    EXPECT_TRUE(
        FeedSeconds(monitor, {2.6, 2.6, 2.6, 2.6, 2.6, 2.6, 1, 1, 1, 1, 2.6}, 0, 6).empty());
    EXPECT_EQ(monitor.Level(0), AlarmLevel::Alert);
    const auto log = FeedSeconds(monitor, {2.5, 2.5, 2.5, 2.5, 2.4}, 0, 17);
    EXPECT_EQ(log, std::vector<std::string>{"21 cleared alert 2.4"});
    EXPECT_EQ(monitor.Level(0), AlarmLevel::None);
}

TEST(AlarmMonitorTest, BothLevelsRiseInOrderAndFallInReverse) {
    AlarmMonitor monitor(Defaults());
    const auto up = FeedSeconds(monitor, {22, 22, 22, 22, 22});
    EXPECT_EQ(up, (std::vector<std::string>{"5 raised alert 22", "5 raised danger 22"}));
    EXPECT_EQ(monitor.Level(0), AlarmLevel::Danger);
    // Down to zone C: danger clears, alert stays.
    EXPECT_EQ(FeedSeconds(monitor, {3.5, 3.5, 3.5, 3.5, 3.5}, 0, 6),
              std::vector<std::string>{"10 cleared danger 3.5"});
    EXPECT_EQ(monitor.Level(0), AlarmLevel::Alert);
    AlarmMonitor other(Defaults());
    FeedSeconds(other, {22, 22, 22, 22, 22});
    EXPECT_EQ(FeedSeconds(other, {0, 0, 0, 0, 0}, 0, 6),
              (std::vector<std::string>{"10 cleared danger 0", "10 cleared alert 0"}));
}

// A run is broken by a missing second, by a pause of the sensor and by time going back.
TEST(AlarmMonitorTest, GapsAndMissingValuesBreakARun) {
    AlarmMonitor monitor(Defaults());
    EXPECT_TRUE(FeedSeconds(monitor, {3, 3, 3, 3, std::nullopt, 3, 3, 3, 3}).empty());
    AlarmMonitor paused(Defaults());
    EXPECT_TRUE(FeedSeconds(paused, {3, 3, 3}).empty());
    EXPECT_TRUE(FeedSeconds(paused, {3, 3}, 0, 10).empty());  // 7 s later: starts again
    EXPECT_EQ(FeedSeconds(paused, {3, 3, 3}, 0, 12).size(), 1u);
    AlarmMonitor backwards(Defaults());
    EXPECT_TRUE(FeedSeconds(backwards, {3, 3, 3, 3}, 0, 100).empty());
    EXPECT_TRUE(FeedSeconds(backwards, {3, 3, 3, 3}, 0, 50).empty());
    // A missing value neither raises nor clears.
    AlarmMonitor raised(Defaults());
    FeedSeconds(raised, {5, 5, 5, 5, 5});
    EXPECT_TRUE(FeedSeconds(raised,
                            {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt},
                            0, 6)
                    .empty());
    EXPECT_EQ(raised.Level(0), AlarmLevel::Danger);
    const double nan = std::nan("");
    EXPECT_TRUE(FeedSeconds(raised, {0, 0, 0, 0, nan, 0, 0, 0, 0}, 0, 12).empty());
}

TEST(AlarmMonitorTest, AxesAreIndependentAndTheWorstLevelIsTheirMost) {
    AlarmLimits z = Defaults();
    z.alert = 0.5;
    z.danger = 0;  // off
    z.delaySeconds = 2;
    AlarmMonitor monitor({Defaults(), Defaults(), z});
    FeedSeconds(monitor, {3, 3, 3, 3, 3}, 0);
    FeedSeconds(monitor, {100, 100, 100}, 2);
    EXPECT_EQ(monitor.Level(0), AlarmLevel::Alert);
    EXPECT_EQ(monitor.Level(1), AlarmLevel::None);
    EXPECT_EQ(monitor.Level(2), AlarmLevel::Alert);  // its danger level is off
    FeedSeconds(monitor, {9, 9, 9, 9, 9}, 1);
    EXPECT_EQ(monitor.WorstLevel(), AlarmLevel::Danger);
    EXPECT_TRUE(monitor.Feed(3, 1, 100).empty());
    EXPECT_EQ(monitor.Level(-1), AlarmLevel::None);
    monitor.Reset();
    EXPECT_EQ(monitor.WorstLevel(), AlarmLevel::None);
}

TEST(AlarmMonitorTest, LimitsAreCheckedWithAReason) {
    EXPECT_EQ(AlarmLimitsError(Defaults()), "");
    EXPECT_EQ(Defaults().alert, 2.8);
    EXPECT_EQ(Defaults().danger, 4.5);
    EXPECT_EQ(Defaults().hysteresis, 0.10);
    EXPECT_EQ(Defaults().delaySeconds, 5);
    const auto with = [](double alert, double danger, double hysteresis, int delay) {
        return AlarmLimits{alert, danger, hysteresis, delay};
    };
    EXPECT_EQ(AlarmLimitsError(with(0, 4, 0.1, 5)), "");  // alert off
    for (const AlarmLimits& bad :
         {with(-1, 4, 0.1, 5), with(5, 4, 0.1, 5), with(std::nan(""), 4, 0.1, 5),
          with(1, 4, -0.1, 5), with(1, 4, 1, 5), with(1, 4, 0.1, 0)}) {
        EXPECT_NE(AlarmLimitsError(bad), "")
            << bad.alert << " " << bad.danger << " " << bad.hysteresis << " " << bad.delaySeconds;
    }
    // Unchecked limits still behave: a delay of 0 acts as 1, a hysteresis of 5 as 0.99.
    AlarmMonitor monitor(with(1, 0, 5, 0));
    EXPECT_EQ(FeedSeconds(monitor, {2}).size(), 1u);
    EXPECT_TRUE(FeedSeconds(monitor, {0.5}, 0, 2).empty());
    EXPECT_EQ(FeedSeconds(monitor, {0.001}, 0, 3).size(), 1u);
}

}  // namespace
}  // namespace velmora
