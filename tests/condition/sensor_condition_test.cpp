// The condition of a sensor second by second, with the worked examples: 1 g at
// 50 Hz is 22.07 mm/s RMS (9.80665 x 1 / (2 pi 50) / sqrt 2), 0.1 g is 2.207 mm/s.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "record/sensor_condition.h"

namespace velmora {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One second of sines at `rate`: amplitude (g) and frequency per axis.
struct Feed {
    SampleStore store;
    unsigned long long published = 0;
    void Second(int rate, double amplitude, double frequency, double scale = 1.0) {
        for (int i = 0; i < rate; ++i) {
            const double t = static_cast<double>(published) / rate;
            const double a = scale * amplitude * std::sin(2 * kPi * frequency * t);
            store.Append(a, a / 2, a / 4);
            ++published;
        }
    }
};

TEST(SensorConditionTest, WorkedExamplesFromTheAcceleration) {
    struct Case {
        double amplitude;
        const char* profile;
        double velocity;
        Zone zone;
    };
    const Case cases[] = {
        {1.0, "iso20816-3-group2-rigid", 22.07, Zone::D},
        {1.0, "iso10816-1-class4", 22.07, Zone::D},
        {0.1, "iso20816-3-group2-rigid", 2.207, Zone::B},
        {0.1, "iso20816-3-group1-flexible", 2.207, Zone::A},
    };
    for (const Case& c : cases) {
        SensorCondition condition(*FindSeverityProfile(c.profile));
        Feed feed;
        feed.Second(1000, c.amplitude, 50);
        const ConditionSecond& second =
            condition.Update(feed.store, feed.published, {}, false, true, 1000, 1);
        ASSERT_TRUE(second.velocityRms[0]) << c.profile;
        EXPECT_NEAR(*second.velocityRms[0], c.velocity, c.velocity * 0.002) << c.profile;
        EXPECT_EQ(second.zones[0], c.zone) << c.profile;
        EXPECT_EQ(second.source, VelocitySource::Computed);
        EXPECT_NEAR(second.axes[0].dominantFrequency, 50, 0.5);
        EXPECT_NEAR(second.axes[0].accelerationRms, c.amplitude / std::sqrt(2.0), 1e-3);
    }
}

// m/s^2 as decoded gives the same velocity; a rate under 50 Hz gives none; a second with
// no new measurement judges nothing.
TEST(SensorConditionTest, UnitRateAndStaleSeconds) {
    SensorCondition condition;
    Feed feed;
    feed.Second(1000, 1.0, 50, kGravity);
    EXPECT_NEAR(
        *condition.Update(feed.store, feed.published, {}, false, false, 1000, 1).velocityRms[0],
        22.07, 0.05);
    const ConditionSecond& stale =
        condition.Update(feed.store, feed.published, {}, false, false, 1000, 2);
    EXPECT_FALSE(stale.velocityRms[0]);
    EXPECT_EQ(stale.source, VelocitySource::None);
    ASSERT_EQ(stale.zoneChanges.size(), 3u);  // every axis leaves its zone
    EXPECT_FALSE(stale.zoneChanges[0].zone);

    SensorCondition slow;
    Feed slowFeed;
    slowFeed.Second(25, 1.0, 5);
    const ConditionSecond& second =
        slow.Update(slowFeed.store, slowFeed.published, {}, false, true, 25, 1);
    EXPECT_FALSE(second.velocityRms[0]);
    EXPECT_EQ(second.axes[0].status, VelocityStatus::RateTooLow);
}

// A "VT5300" or "VT5400" sends its own RMS velocity: that is what is judged.
TEST(SensorConditionTest, TheSensorsOwnVelocityFirst) {
    SensorCondition condition;
    Feed feed;
    feed.Second(200, 0.1, 12.5);
    MeasurementRecord record;
    record.vel = {0.00512, -0.001, 0.0};
    const ConditionSecond& second =
        condition.Update(feed.store, feed.published, record, true, true, 200, 1);
    EXPECT_EQ(second.source, VelocitySource::Sensor);
    EXPECT_DOUBLE_EQ(*second.velocityRms[0], 5.12);
    EXPECT_EQ(second.zones[0], Zone::D);
    EXPECT_EQ(second.zones[1], Zone::A);
}

// A zone change is said once; the danger alarm comes after five seconds above C/D and
// clears after five below it less 10 %.
TEST(SensorConditionTest, ZoneChangesAndAlarms) {
    SensorCondition condition;
    Feed feed;
    std::vector<std::string> said;
    const auto second = [&](double amplitude, int time) {
        feed.Second(1000, amplitude, 50);
        const ConditionSecond& s =
            condition.Update(feed.store, feed.published, {}, false, true, 1000, time);
        for (const ZoneChange& change : s.zoneChanges) {
            if (change.axis == 0) {
                said.push_back(std::string("zone ") + ZoneLetter(*change.zone) + " at " +
                               std::to_string(time));
            }
        }
        for (const AlarmEvent& event : s.alarms) {
            if (event.axis == 0) {
                said.push_back(
                    std::string(event.kind == AlarmEvent::Kind::Raised ? "raised " : "cleared ") +
                    AlarmLevelName(event.level) + " at " + std::to_string(time));
            }
        }
        return s.worst;
    };
    int time = 1;
    second(0.05, time++);  // 1.1 mm/s: A
    for (int i = 0; i < 6; ++i) {
        second(1.0, time++);  // 22 mm/s: D
    }
    EXPECT_EQ(second(1.0, time++), AlarmLevel::Danger);
    for (int i = 0; i < 6; ++i) {
        second(0.05, time++);
    }
    EXPECT_EQ(said, (std::vector<std::string>{"zone A at 1", "zone D at 2", "raised alert at 6",
                                              "raised danger at 6", "zone A at 9",
                                              "cleared danger at 13", "cleared alert at 13"}));
}

}  // namespace
}  // namespace velmora
