/*
 * Chooses the next frame to send and judges the output mode from the replies.
 */
#include "polling.h"

#include "sensor_commands.h"

namespace velmora {

ModeDecision DecideOutputMode(ReceiveState state, int frameCount) {
    // A timeout outranks the frame count.
    if (state == ReceiveState::TimedOut) {
        return ModeDecision::NoReply;
    }
    return frameCount > 1 ? ModeDecision::AutoOutput : ModeDecision::AnswerOutput;
}

bool BuildPollFrame(const ConfigCommands& config, int protocolIndex, int modelIndex,
                    uint8_t busAddress, TxFrame& frame) {
    // A pending configuration command goes before the regular read; true tells the caller so.
    if (config.PendingFrame(protocolIndex, busAddress, frame)) {
        return true;
    }
    BuildReadRequest(protocolIndex, modelIndex, busAddress, frame);
    return false;
}

}  // namespace velmora
