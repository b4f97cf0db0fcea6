/*
 * Judges one sensor second by second, from samples to velocity, from velocity to zone, and from
 * both to events. Update builds a new ConditionSecond, compares its zones with those of the second
 * before, feeds the alarm monitor and then keeps the result as the new last second. The published
 * count of the previous call tells whether anything new has arrived.
 */
#include "sensor_condition.h"

#include <algorithm>
#include <cmath>

namespace velmora {

SensorCondition::SensorCondition(const SeverityProfile& profile)
    : SensorCondition(profile, {DefaultAlarmLimits(profile), DefaultAlarmLimits(profile),
                                DefaultAlarmLimits(profile)}) {}

SensorCondition::SensorCondition(const SeverityProfile& profile,
                                 const std::array<AlarmLimits, 3>& limits)
    : profile_(profile), alarms_(limits) {}

void SensorCondition::SetProfile(const SeverityProfile& profile) {
    const AlarmLimits limits = DefaultAlarmLimits(profile);
    SetProfile(profile, {limits, limits, limits});
}

void SensorCondition::SetProfile(const SeverityProfile& profile,
                                 const std::array<AlarmLimits, 3>& limits) {
    profile_ = profile;
    alarms_ = AlarmMonitor(limits);
    // With the old zones cleared, the next second reports its zones under the new profile as
    // changes. The published count stays, so samples already judged do not count as new.
    last_.zones = {};
}

void SensorCondition::Reset() {
    alarms_.Reset();
    // Any count above zero is then new again. The profile stays.
    lastPublished_ = 0;
    last_ = ConditionSecond{};
}

const ConditionSecond& SensorCondition::Update(const SampleStore& store,
                                               unsigned long long published,
                                               const MeasurementRecord& record, bool sensorVelocity,
                                               bool unitIsG, double rate, double time) {
    ConditionSecond next;
    next.time = time;
    // A second without a new measurement judges nothing: old values are not this second's.
    const bool fresh = published > lastPublished_;
    // Stored even when the count went down, so after a restart from zero the next increase counts
    // as new.
    lastPublished_ = published;
    // Limits the samples to those really published and to the size of the scratch buffer; the
    // minimum is taken before narrowing to int.
    const int count = static_cast<int>(std::min<unsigned long long>(
        published, static_cast<unsigned long long>(SampleStore::kHistory)));
    // The analysis takes g; decoded m/s^2 is divided by the decoders' usual 9.81 (the
    // block layouts use 9.8: a difference of 0.1 %).
    const double toG = unitIsG ? 1.0 : 1.0 / kGravity;
    for (int axis = 0; axis < 3 && fresh; ++axis) {
        const double* samples = store.Newest(axis, count);
        std::transform(samples, samples + count, scratch_.begin(),
                       [toG](double value) { return value * toG; });
        next.axes[axis] =
            analyzers_[axis].Analyze(scratch_.data(), static_cast<size_t>(count), rate);
        if (sensorVelocity) {
            // A sensor value of -0.0023 becomes 2.3 mm/s. It takes precedence over the computed
            // one.
            next.velocityRms[axis] = std::abs(record.vel[axis]) * 1000.0;
        } else if (next.axes[axis].velocityRms) {
            next.velocityRms[axis] = next.axes[axis].velocityRms;
        }
        if (next.velocityRms[axis]) {
            next.zones[axis] = ZoneOf(profile_, *next.velocityRms[axis]);
        }
    }
    // Runs without new measurements too: a zone held before is then reported as left, with
    // velocity 0, and the alarms are fed an empty value.
    for (int axis = 0; axis < 3; ++axis) {
        if (next.zones[axis] != last_.zones[axis]) {
            next.zoneChanges.push_back(
                {axis, next.zones[axis], next.velocityRms[axis].value_or(0.0)});
        }
        for (const AlarmEvent& event : alarms_.Feed(axis, time, next.velocityRms[axis])) {
            next.alarms.push_back(event);
        }
    }
    next.source = sensorVelocity && fresh ? VelocitySource::Sensor
                  : next.velocityRms[0] || next.velocityRms[1] || next.velocityRms[2]
                      ? VelocitySource::Computed
                      : VelocitySource::None;
    next.worst = alarms_.WorstLevel();
    // Only now may the old second go, as the zone comparison above needed it. The returned
    // reference shows the new contents after the next call.
    last_ = std::move(next);
    return last_;
}

}  // namespace velmora
