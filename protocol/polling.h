#pragma once

#include <cstdint>

#include "config_commands.h"
#include "sensor_types.h"
#include "tx_frame.h"

namespace velmora {

// How the tool finds the sensor's output mode after connecting: 300 ms after opening it
// looks whether a frame is already under way; if not, it sends one read request and
// decides 200 ms later. A request without a complete reply for 300 ms has timed out.
inline constexpr int kModeDetectDelayMs = 300;
inline constexpr int kModeDecideDelayMs = 200;
inline constexpr int kReplyTimeoutMs = 300;
// The poll period when the decision takes Answer-output.
inline constexpr int kDetectedPollPeriodMs = 200;

// The first look: a frame arriving although nothing was asked means Auto-output.
inline bool SensorSendsByItself(ReceiveState state) {
    return state != ReceiveState::Idle;
}

enum class ModeDecision { NoReply, AutoOutput, AnswerOutput };

// The decision after the probe request: a timed-out probe means nobody answered; more
// than one frame since the last rate tick means the sensor sends by itself.
ModeDecision DecideOutputMode(ReceiveState state, int frameCount);

// One poll cycle: the pending configuration command while it is worth repeating (it takes
// the place of the read request until acknowledged, dropped or given up), otherwise the
// read request. True when the frame is the pending command.
bool BuildPollFrame(const ConfigCommands& config, int protocolIndex, int modelIndex,
                    uint8_t busAddress, TxFrame& frame);

}  // namespace velmora
