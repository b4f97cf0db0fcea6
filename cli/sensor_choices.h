#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli_options.h"

namespace velmora {

// What the commands accept for the sensor's protocol, model and bus address, and what
// they say about it. Names are matched ignoring case ("modbus03", "vt5300").
std::optional<int> ParseProtocolName(const std::string& text);
std::optional<int> ParseModelName(const std::string& text);
inline constexpr const char* kProtocolChoices = "Tazu_68, Modbus03 or Modbus04";
inline constexpr const char* kModelChoices = "VT5100, VT5200, VT5300 or VT5400";

// Bus addresses 0 to 254: address 0 is a Tazu_68 sensor's own address and the Modbus
// broadcast, 255 is the Tazu_68 frame that reaches every sensor and never a sensor's own.
inline constexpr int kHighestBusAddress = 254;
std::optional<uint8_t> ParseBusAddress(const std::string& text);
inline constexpr const char* kAddressChoices = "0 to 254";

// How the commands decode a sensor's frames: its protocol and model (-1: not given), its bus
// address and the unit of acceleration.
struct DecodingChoices {
    int protocol = -1;
    int model = -1;
    uint8_t address = 1;
    bool unitIsG = true;
};

// Takes the next argument when it is --protocol, --model, --address or --unit. False when
// it is none of them, or when its value is wrong (`error` is then set).
bool TakeDecodingOption(OptionReader& reader, DecodingChoices& choices, std::string& error);

// Modbus devices answer only at 1 to 247: what is worth knowing about `address` when the
// protocol is Modbus (empty when it is one of those).
std::string ModbusAddressWarning(int address);

}  // namespace velmora
