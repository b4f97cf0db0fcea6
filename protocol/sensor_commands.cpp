/*
 * Builds the request and configuration frames for the selected protocol and converts list
 * positions and typed text into the values they carry. The builders fill a frame supplied by the
 * caller.
 */
#include "sensor_commands.h"

#include <iterator>

#include "modbus_frames.h"
#include "tazu68_frames.h"

namespace velmora {

void BuildReadRequest(int protocolIndex, int modelIndex, uint8_t address, TxFrame& frame) {
    if (protocolIndex == kTazu68) {
        const Tazu68Template read =
            IsMotionModel(modelIndex) ? kTazu68ReadMotion : kTazu68ReadBasic;
        BuildTazu68Frame(address, read, 0, frame);
    } else {
        const auto function = static_cast<uint8_t>(protocolIndex + 2);
        BuildModbusCommand(ConfigKind::Read, function, address, modelIndex, frame);
    }
}

bool BuildPendingCommand(int protocolIndex, ConfigKind kind, uint8_t value, uint8_t address,
                         TxFrame& frame) {
    // Cleared first, so a Tazu_68 kind without a frame leaves length 0 along with the false
    // result.
    frame.length = 0;
    if (protocolIndex != kTazu68) {
        if (kind == ConfigKind::Read) {
            return false;  // never pending
        }
        return BuildModbusCommand(kind, value, address, 0, frame);
    }
    switch (kind) {
        case ConfigKind::Baud:
            BuildTazu68Frame(address, kTazu68SetBaud, value, frame);
            return true;
        case ConfigKind::OutputRate:
            BuildTazu68Frame(address, kTazu68SetOutputRate, value, frame);
            return true;
        case ConfigKind::Address:
            // Address 0 is sent to the fixed target, whatever address the caller passed.
            if (value == 0) {
                BuildTazu68Frame(kTazu68AddressZeroTarget, kTazu68SetAddress, 0, frame);
            } else {
                BuildTazu68Frame(address, kTazu68SetAddress, value, frame);
            }
            return true;
        default:
            return false;
    }
}

void BuildSaveCommand(uint8_t address, TxFrame& frame) {
    BuildTazu68Frame(address, kTazu68Save, 0, frame);
}

uint8_t ModbusBaudValue(int baudIndex) {
    // The seven baud list positions give 159 to 165; index 3 gives 162.
    return static_cast<uint8_t>((baudIndex + 159) % 256);
}

uint8_t ModbusParityValue(int parityIndex) {
    static constexpr uint8_t kCodes[3] = {1, 0, 2};
    // An index outside the list falls back to the code for N.
    return parityIndex >= 0 && parityIndex < 3 ? kCodes[parityIndex] : kCodes[0];
}

int PollPeriodForRateIndex(int rateIndex) {
    // Entry 0 holds rate 0 and would divide by zero; it and positions outside the list return 0.
    if (rateIndex <= 0 || rateIndex >= static_cast<int>(std::size(kOutputRates))) {
        return 0;
    }
    // Whole milliseconds, rounded down: 300 gives 3 and 400 gives 2.
    return 1000 / kOutputRates[rateIndex];
}

std::optional<uint8_t> ParseAddressText(std::string_view text, int highest) {
    // Three digits cap the value at 999, so the sum below cannot overflow. Leading zeros are
    // accepted: "007" is 7.
    if (text.empty() || text.size() > 3) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value > highest) {
        return std::nullopt;
    }
    return static_cast<uint8_t>(value);
}

}  // namespace velmora
