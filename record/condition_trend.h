#pragma once

#include "record/sensor_condition.h"
#include "record/trend_store.h"

namespace velmora {

// A judged second as the trend stores it.
TrendSecond TrendSecondOf(const ConditionSecond& second, TrendTimeMs timeMs);

// The second and its alarm events into the trend of `sensor`.
void QueueCondition(TrendStore& store, TrendStore::SensorHandle sensor,
                    const ConditionSecond& second, TrendTimeMs timeMs);

}  // namespace velmora
