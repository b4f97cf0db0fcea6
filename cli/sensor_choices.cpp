#include "sensor_choices.h"

#include <cctype>
#include <iterator>

#include "protocol/sensor_commands.h"
#include "protocol/sensor_types.h"

namespace velmora {
namespace {

bool SameIgnoringCase(const std::string& text, const char* name) {
    size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) !=
                                    std::tolower(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    return i == text.size();
}

template <size_t N>
std::optional<int> NameIndex(const char* const (&names)[N], const std::string& text) {
    for (size_t i = 0; i < N; ++i) {
        if (SameIgnoringCase(text, names[i])) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

constexpr int kLowestModbusUnicast = 1;
constexpr int kHighestModbusUnicast = 247;

}  // namespace

std::optional<int> ParseProtocolName(const std::string& text) {
    return NameIndex(kProtocolNames, text);
}

std::optional<int> ParseModelName(const std::string& text) {
    return NameIndex(kModelCodes, text);
}

std::optional<uint8_t> ParseBusAddress(const std::string& text) {
    return ParseAddressText(text, kHighestBusAddress);
}

std::string ModbusAddressWarning(int address) {
    if (address == 0) {
        return "address 0 is the Modbus broadcast: every Modbus sensor on the line hears it and "
               "none answers";
    }
    if (address < kLowestModbusUnicast || address > kHighestModbusUnicast) {
        return "address " + std::to_string(address) +
               " is outside Modbus's 1 to 247: a Modbus sensor does not answer there";
    }
    return {};
}

}  // namespace velmora
