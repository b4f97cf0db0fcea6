#pragma once

#include <atomic>
#include <cstdint>

#include "protocol/sensor_types.h"

namespace velmora {

// The few settings that the UI thread writes and the poll worker reads once per cycle.
// Each is a whole value; a stale one costs at most one cycle.
struct SharedSettings {
    std::atomic<bool> workerRun{true};
    std::atomic<int> protocolIndex{kTazu68};
    std::atomic<int> modelIndex{kVT5100};
    std::atomic<uint8_t> busAddress{0};
    std::atomic<uint8_t> pollPeriodMs{200};
    std::atomic<uint8_t> pendingConfig{0};
    std::atomic<int> pendingKind{static_cast<int>(ConfigKind::None)};
    std::atomic<uint8_t> pendingValue{0};
};

}  // namespace velmora
