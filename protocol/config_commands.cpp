#include "config_commands.h"

#include <algorithm>

#include "sensor_commands.h"

namespace velmora {

void ConfigCommands::Begin(int protocolIndex, ConfigKind kind, uint8_t value) {
    pendingValue_ = value;
    pendingKind_ = static_cast<int>(kind);
    startedAt_ = now_().time_since_epoch().count();
    framesSent_ = 0;
    // Modbus writes go out twice: one echo each.
    pendingConfig_ = protocolIndex == kTazu68 ? 1 : 2;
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
        const int period = PollPeriodForRateIndex(rateIndex);
        pendingConfig_ = 0;
        pendingKind_ = static_cast<int>(ConfigKind::None);
        pendingValue_ = static_cast<uint8_t>(period);
        return {false, false, period};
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
    BuildPendingCommand(protocolIndex, ConfigKind::Address, *address, busAddress, frame);
    Begin(protocolIndex, ConfigKind::Address, *address);
    return true;
}

void ConfigCommands::SetParity(int protocolIndex, int parityIndex, uint8_t busAddress,
                               TxFrame& frame) {
    const uint8_t value = ModbusParityValue(parityIndex);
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
    switch (pendingConfig_.load()) {
        case 2:
            pendingConfig_ = 1;
            return {false, ConfigKind::None, pendingValue_, true};
        case 1: {
            const auto kind = static_cast<ConfigKind>(pendingKind_.load());
            const bool follows = kind == ConfigKind::Baud || kind == ConfigKind::Address ||
                                 kind == ConfigKind::Parity;
            const uint8_t value = pendingValue_;
            Drop();
            return {true, follows ? kind : ConfigKind::None, value, false};
        }
        default:
            return {true, ConfigKind::None, pendingValue_, false};
    }
}

void ConfigCommands::Drop() {
    pendingConfig_ = 0;
    pendingKind_ = static_cast<int>(ConfigKind::None);
}

ConfigCommands::Clock::time_point ConfigCommands::AnswerDeadline() const {
    return Clock::time_point{Clock::duration(startedAt_.load())} + kAnswerTime;
}

bool ConfigCommands::AnswerTimeOver() const {
    return now_() >= AnswerDeadline();
}

bool ConfigCommands::PendingFrame(int protocolIndex, uint8_t busAddress, TxFrame& frame) const {
    frame.length = 0;
    if (pendingConfig_.load() == 0 || AnswerTimeOver()) {
        return false;
    }
    const ConfigKind kind = pendingKind();
    if (kind == ConfigKind::Save && protocolIndex == kTazu68) {
        // Repeated like the others (the transmit gate may have refused it), but only a few
        // times: each one writes the sensor's permanent memory.
        if (framesSent_.load() >= kSaveSendLimit) {
            return false;
        }
        BuildSaveCommand(busAddress, frame);
        return true;
    }
    // A command without a frame in this protocol is never acknowledged; it does not hold
    // the read requests up.
    return BuildPendingCommand(protocolIndex, kind, pendingValue_.load(), busAddress, frame);
}

void ConfigCommands::FrameSent() {
    ++framesSent_;
}

ConfigKind ConfigCommands::GiveUpUnanswered() {
    if (pendingConfig_.load() == 0 || !AnswerTimeOver()) {
        return ConfigKind::None;
    }
    const ConfigKind kind = pendingKind();
    Drop();
    return kind;
}

std::chrono::milliseconds ConfigCommands::AnswerTimeLeft() const {
    if (pendingConfig_.load() == 0) {
        return std::chrono::milliseconds(0);
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(AnswerDeadline() - now_());
    return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace velmora
