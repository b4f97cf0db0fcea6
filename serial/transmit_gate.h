#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/receive_link.h"
#include "protocol/sensor_types.h"

namespace velmora {

// While the worker polls, one request at a time: a frame goes out only when nothing is
// outstanding (Idle) or the last request timed out. Without polling every frame goes out.
inline bool TransmitAllowed(bool pollingActive, ReceiveState state) {
    return !pollingActive || state == ReceiveState::Idle || state == ReceiveState::TimedOut;
}

// The transmit path's bookkeeping of one frame: the gate, the "Tx: " line, and the wait for
// a reply. True when the frame may go out: the caller writes it and starts the reply
// timeout.
inline bool PassTransmitGate(ReceiveLink& link, bool pollingActive, const uint8_t* bytes,
                             size_t count) {
    if (!TransmitAllowed(pollingActive, link.receiveState)) {
        return false;
    }
    link.trafficLog.LogTransmit(bytes, count);
    link.receiveState = ReceiveState::RequestSent;
    return true;
}

}  // namespace velmora
