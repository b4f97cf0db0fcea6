#pragma once

#include <atomic>
#include <cstdint>

#include "protocol/sensor_types.h"

namespace velmora {

// The few settings that the UI thread writes and the poll worker reads once per cycle.
// Each is a whole value; a stale one costs at most one cycle. The pending configuration
// command is the controller's ConfigCommands, which hands it over whole under its lock.
struct SharedSettings {
    std::atomic<bool> workerRun{true};
    std::atomic<int> protocolIndex{kTazu68};
    std::atomic<int> modelIndex{kVT5100};
    std::atomic<uint8_t> busAddress{0};
    std::atomic<int> pollPeriodMs{200};  // wide enough for any period: never cut
};

}  // namespace velmora
