/*
 * Builds the frames of configuration commands and tracks the one command awaiting its
 * acknowledgement. Starting a command replaces the pending record as a whole; PendingFrame
 * rebuilds the frame from it for repeats, FrameSent counts what went out, and Acknowledged,
 * GiveUpUnanswered or Drop ends it. The mutex is not recursive, so code that holds it must not
 * call Snapshot, Begin or Drop.
 */
#include "config_commands.h"

#include <algorithm>

#include "sensor_commands.h"

namespace velmora {

void ConfigCommands::Begin(int protocolIndex, ConfigKind kind, uint8_t value) {
    Pending next;
    // Modbus writes go out twice: one echo each.
    next.stage = protocolIndex == kTazu68 ? 1 : 2;
    next.kind = kind;
    next.value = value;
    // The clock is read before the lock is taken, so a caller's own clock function never runs
    // under it here. framesSent starts again at 0 with the new record.
    next.startedAt = now_();
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = next;
}

ConfigCommands::Pending ConfigCommands::Snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_;
}

void ConfigCommands::SetBaud(int protocolIndex, int baudIndex, uint8_t busAddress, TxFrame& frame) {
    const uint8_t value =
        protocolIndex == kTazu68 ? static_cast<uint8_t>(baudIndex) : ModbusBaudValue(baudIndex);
    BuildPendingCommand(protocolIndex, ConfigKind::Baud, value, busAddress, frame);
    Begin(protocolIndex, ConfigKind::Baud, value);
}

ConfigCommands::OutputRatePlan ConfigCommands::SetOutputRate(int protocolIndex, int rateIndex,
                                                             int outputMode, uint8_t busAddress,
                                                             TxFrame& frame) {
    const auto value = static_cast<uint8_t>(rateIndex);
    if (rateIndex > 0 && outputMode == 0) {
        // Answer-output: the rate is the tool's own polling rate.
        frame.length = 0;
        // An older command must not go on being repeated once the rate has become a matter of
        // polling only.
        Drop();
        return {false, false, PollPeriodForRateIndex(rateIndex)};
    }
    BuildPendingCommand(protocolIndex, ConfigKind::OutputRate, value, busAddress, frame);
    Begin(protocolIndex, ConfigKind::OutputRate, value);
    // The command goes out with the worker paused; entry 0 also takes the tool to
    // Auto-output.
    return {true, rateIndex == 0, 0};
}

bool ConfigCommands::SetAddress(int protocolIndex, std::string_view text, uint8_t busAddress,
                                TxFrame& frame) {
    const auto address = ParseAddressText(text, 254);
    if (!address) {
        frame.length = 0;
        return false;
    }
    // The frame is addressed with `busAddress`; the new address travels only as the value.
    BuildPendingCommand(protocolIndex, ConfigKind::Address, *address, busAddress, frame);
    Begin(protocolIndex, ConfigKind::Address, *address);
    return true;
}

void ConfigCommands::SetParity(int protocolIndex, int parityIndex, uint8_t busAddress,
                               TxFrame& frame) {
    const uint8_t value = ModbusParityValue(parityIndex);
    // Tazu_68 has no frame for this, yet the command still becomes pending; PendingFrame then
    // returns false until GiveUpUnanswered drops it.
    BuildPendingCommand(protocolIndex, ConfigKind::Parity, value, busAddress, frame);
    Begin(protocolIndex, ConfigKind::Parity, value);
}

bool ConfigCommands::Save(int protocolIndex, uint8_t busAddress, TxFrame& frame) {
    frame.length = 0;
    if (protocolIndex != kTazu68) {
        return false;
    }
    BuildSaveCommand(busAddress, frame);
    Begin(protocolIndex, ConfigKind::Save, 0);
    return true;
}

ConfigCommands::Acknowledgement ConfigCommands::Acknowledged() {
    std::lock_guard<std::mutex> lock(mutex_);
    switch (pending_.stage) {
        case 2:
            // Start time and send count stay as they are, so both echoes share one answer time: if
            // the first comes after 1500 ms, 500 ms remain for the second.
            pending_.stage = 1;
            return {false, ConfigKind::None, pending_.value, true};
        case 1: {
            const ConfigKind kind = pending_.kind;
            // Rate and save complete as well, but report None, as they leave nothing for the tool
            // to take over.
            const bool follows = kind == ConfigKind::Baud || kind == ConfigKind::Address ||
                                 kind == ConfigKind::Parity;
            const uint8_t value = pending_.value;
            pending_ = Pending{};
            return {true, follows ? kind : ConfigKind::None, value, false};
        }
        // With nothing pending, an acknowledgement is reported as complete with no kind to apply.
        default:
            return {true, ConfigKind::None, pending_.value, false};
    }
}

void ConfigCommands::Drop() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = Pending{};
}

// Takes the record as an argument and does not lock, so it works on a snapshot and also under the
// lock in GiveUpUnanswered. At exactly 2000 ms the time is over.
bool ConfigCommands::AnswerTimeOver(const Pending& pending) const {
    return now_() >= pending.startedAt + kAnswerTime;
}

bool ConfigCommands::PendingFrame(int protocolIndex, uint8_t busAddress, TxFrame& frame) const {
    frame.length = 0;
    const Pending pending = Snapshot();
    if (pending.stage == 0 || AnswerTimeOver(pending)) {
        return false;
    }
    if (pending.kind == ConfigKind::Save && protocolIndex == kTazu68) {
        // Repeated like the others (the transmit gate may have refused it), but only a few
        // times: each one writes the sensor's permanent memory.
        if (pending.framesSent >= kSaveSendLimit) {
            return false;
        }
        BuildSaveCommand(busAddress, frame);
        return true;
    }
    // A command without a frame in this protocol is never acknowledged; it does not hold
    // the read requests up.
    return BuildPendingCommand(protocolIndex, pending.kind, pending.value, busAddress, frame);
}

void ConfigCommands::FrameSent() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++pending_.framesSent;
}

ConfigKind ConfigCommands::GiveUpUnanswered() {
    // Test and reset happen under one lock, so an acknowledgement from another thread cannot come
    // between them and the kind is returned once.
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.stage == 0 || !AnswerTimeOver(pending_)) {
        return ConfigKind::None;
    }
    const ConfigKind kind = pending_.kind;
    pending_ = Pending{};
    return kind;
}

std::chrono::milliseconds ConfigCommands::AnswerTimeLeft() const {
    const Pending pending = Snapshot();
    if (pending.stage == 0) {
        return std::chrono::milliseconds(0);
    }
    // Rounded up, so that a caller waiting this long does not wake early: 0.4 ms left is given as
    // 1 ms. An overdue command would give a negative time, which the next step raises to zero.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(pending.startedAt + kAnswerTime - now_());
    return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace velmora
