/*
 * Turns one judged second into its trend form and queues it in the store, then queues its alarm
 * events with the same time.
 */
#include "condition_trend.h"

namespace velmora {

TrendSecond TrendSecondOf(const ConditionSecond& second, TrendTimeMs timeMs) {
    TrendSecond trend;
    trend.timeMs = timeMs;
    for (int axis = 0; axis < kTrendAxes; ++axis) {
        const AxisCondition& a = second.axes[axis];
        // Skipping leaves this axis as a new TrendSecond has it; the second's figures for it are
        // not copied.
        if (a.samples == 0) {
            continue;  // nothing was measured this second
        }
        TrendAxisSecond stored;
        stored.velocityRmsMmS = second.velocityRms[axis];
        stored.accRmsG = a.accelerationRms;
        stored.accPeakG = a.accelerationPeak;
        stored.dominantHz = a.dominantFrequency;
        if (second.zones[axis]) {
            stored.zone = ZoneLetter(*second.zones[axis]);
        }
        trend.axes[axis] = stored;
    }
    return trend;
}

void QueueCondition(TrendStore& store, TrendStore::SensorHandle sensor,
                    const ConditionSecond& second, TrendTimeMs timeMs) {
    store.QueueSecond(sensor, TrendSecondOf(second, timeMs));
    for (const AlarmEvent& event : second.alarms) {
        // The cast does no mapping, so event.axis must number the axes as TrendAxis does.
        const auto axis = static_cast<TrendAxis>(event.axis);
        const TrendAlarmLevel level =
            event.level == AlarmLevel::Danger ? TrendAlarmLevel::Danger : TrendAlarmLevel::Alert;
        // The value goes along with a raised alarm alone; any other kind is queued as cleared.
        if (event.kind == AlarmEvent::Kind::Raised) {
            store.QueueAlarmRaised(sensor, axis, level, timeMs, event.value);
        } else {
            store.QueueAlarmCleared(sensor, axis, level, timeMs);
        }
    }
}

}  // namespace velmora
