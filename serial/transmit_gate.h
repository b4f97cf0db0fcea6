#pragma once

#include "protocol/sensor_types.h"

namespace velmora {

// While the worker polls, one request at a time: a frame goes out only when nothing is
// outstanding (Idle) or the last request timed out. Without polling every frame goes out.
inline bool TransmitAllowed(bool pollingActive, ReceiveState state) {
    return !pollingActive || state == ReceiveState::Idle || state == ReceiveState::TimedOut;
}

}  // namespace velmora
