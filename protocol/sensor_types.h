#pragma once

#include <cstdint>

namespace velmora {

// Positions in the Protocol list; the Modbus read function code is index + 2.
enum ProtocolIndex : int { kTazu68 = 0, kModbus03 = 1, kModbus04 = 2 };

// Positions in the Model list.
enum ModelIndex : int { kVT5100 = 0, kVT5200 = 1, kVT5300 = 2, kVT5400 = 3 };

inline constexpr const char* kModelCodes[4] = {"VT5100", "VT5200", "VT5300", "VT5400"};
inline constexpr const char* kProtocolNames[3] = {"Tazu_68", "Modbus03", "Modbus04"};

// "VT5300" and "VT5400" report velocity, displacement and peak values; the other two
// report acceleration only.
inline bool IsMotionModel(int modelIndex) {
    return modelIndex == kVT5300 || modelIndex == kVT5400;
}

// Shared by both receive machines, the transmit gate and the mode detection.
enum class ReceiveState : int {
    Idle = 0,
    RequestSent = 1,
    HeaderSeen = 2,
    DataFrame = 3,
    AckFrame = 4,
    TimedOut = 5,
};

// The kind of a configuration command; Read is the measurement request, never pending.
enum class ConfigKind : int {
    None = 0,
    Read = 1,
    Baud = 2,
    OutputRate = 3,
    Address = 4,
    Save = 5,
    Parity = 6,
};

// Line settings offered in the baud and parity lists, PC side and sensor side alike.
inline constexpr int kBaudRates[7] = {2400, 4800, 9600, 19200, 38400, 115200, 230400};
inline constexpr char kParityLetters[3] = {'N', 'E', 'O'};

// The output-rate list, in list order: the sensor takes the index, not the rate.
inline constexpr int kOutputRates[11] = {0, 5, 10, 25, 50, 100, 200, 500, 1000, 300, 400};

}  // namespace velmora
