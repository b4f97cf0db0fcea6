#pragma once

#include "protocol/config_commands.h"
#include "protocol/polling.h"

namespace velmora {

// The controller's timers: one id each, a period and whether it stops itself.
enum TimerId : int {
    kTimerModeDetect = 0,
    kTimerDisplay = 1,
    kTimerRate = 2,
    kTimerReplyTimeout = 3,
    kTimerLogFlush = 4,
    kTimerModeDecide = 5,
    kTimerSpectrum = 6,
    kTimerConfigAnswer = 7,  // a configuration command unanswered for too long
    kTimerCount = 8,
};

struct TimerSpec {
    int periodMs;
    bool oneShot;
};

inline constexpr TimerSpec kTimerSpecs[kTimerCount] = {
    {kModeDetectDelayMs, true},                                     // kTimerModeDetect
    {300, false},                                                   // kTimerDisplay
    {1000, false},                                                  // kTimerRate
    {kReplyTimeoutMs, true},                                        // kTimerReplyTimeout
    {500, false},                                                   // kTimerLogFlush
    {kModeDecideDelayMs, true},                                     // kTimerModeDecide
    {500, false},                                                   // kTimerSpectrum
    {static_cast<int>(ConfigCommands::kAnswerTime.count()), true},  // kTimerConfigAnswer
};

}  // namespace velmora
