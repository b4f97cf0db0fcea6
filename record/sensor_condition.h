#pragma once

#include <array>
#include <optional>
#include <vector>

#include "analysis/alarm_monitor.h"
#include "analysis/axis_condition.h"
#include "analysis/severity.h"
#include "protocol/measurement_record.h"
#include "protocol/sample_store.h"

namespace velmora {

// Where a second's velocity comes from: the sensor's own RMS velocity ("VT5300",
// "VT5400"), the acceleration samples, or nowhere (the rate is too low to judge).
enum class VelocitySource { Sensor, Computed, None };

struct ZoneChange {
    int axis = 0;
    std::optional<Zone> zone;  // the zone entered; none when the velocity went away
    double velocityRms = 0;    // mm/s, when there is a zone
};

// One sensor over one second, as the window, velmora-cli and the trend see it.
struct ConditionSecond {
    double time = 0;                                   // the caller's seconds
    std::array<AxisCondition, 3> axes{};               // acceleration figures, X, Y, Z
    std::array<std::optional<double>, 3> velocityRms;  // mm/s, as judged
    std::array<std::optional<Zone>, 3> zones;
    VelocitySource source = VelocitySource::None;
    std::vector<ZoneChange> zoneChanges;  // since the second before
    std::vector<AlarmEvent> alarms;       // raised and cleared this second
    AlarmLevel worst = AlarmLevel::None;  // the highest level raised now
};

// The condition of one sensor, judged once a second: the velocity RMS per axis (the
// sensor's own where it sends one, else computed from the acceleration over 10 Hz to
// min(1000 Hz, rate / 2) when the rate is at least 50 Hz), its zone in the profile, zone
// changes and the alarms.
class SensorCondition {
  public:
    explicit SensorCondition(const SeverityProfile& profile = DefaultSeverityProfile());
    SensorCondition(const SeverityProfile& profile, const std::array<AlarmLimits, 3>& limits);

    // A new profile (and its default alarm levels unless given); the alarms start afresh.
    void SetProfile(const SeverityProfile& profile);
    void SetProfile(const SeverityProfile& profile, const std::array<AlarmLimits, 3>& limits);
    const SeverityProfile& profile() const { return profile_; }

    // The second ending at `time` (seconds, any origin): `published` measurements so far
    // (none new since the last second: nothing is judged; the store's samples beyond them
    // are not real), acceleration as decoded (g, or m/s^2
    // when !unitIsG), the sensor's own velocity when `sensorVelocity`, the measured rate.
    const ConditionSecond& Update(const SampleStore& store, unsigned long long published,
                                  const MeasurementRecord& record, bool sensorVelocity,
                                  bool unitIsG, double rate, double time);
    const ConditionSecond& last() const { return last_; }
    // The sensor went away: no zones, no alarms, without events.
    void Reset();

  private:
    SeverityProfile profile_;
    std::array<ConditionAnalyzer, 3> analyzers_;
    AlarmMonitor alarms_;
    ConditionSecond last_;
    unsigned long long lastPublished_ = 0;
    std::array<double, SampleStore::kHistory> scratch_{};
};

}  // namespace velmora
