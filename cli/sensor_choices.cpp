/*
 * Turns the text a user types for protocol, model, bus address and unit into the values used for
 * decoding, and words the messages for bad ones. TakeDecodingOption tries its options in turn on
 * the reader, passes the value to the matching parser and stores the result only when it is valid.
 * Protocol and model names share one case-blind table lookup.
 */
#include "sensor_choices.h"

#include <cctype>
#include <iterator>

#include "message_text.h"
#include "protocol/sensor_commands.h"
#include "protocol/sensor_types.h"

namespace velmora {
namespace {

bool SameIgnoringCase(const std::string& text, const char* name) {
    size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        // The length check comes first, so a text that is only the beginning of a name fails here.
        // The casts matter because tolower is undefined for negative char values.
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) !=
                                    std::tolower(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    // Refuses a text that goes on after the whole name has matched, such as "vt5300x".
    return i == text.size();
}

// The position in the table is itself the protocol or model number, so reordering a table changes
// what the parsers return.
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
    // 0 lies outside 1 to 247 too, so it must be tested first to get its own message.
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

bool TakeDecodingOption(OptionReader& reader, DecodingChoices& choices, std::string& error) {
    std::string value;
    if (reader.Take("--protocol", value, error)) {
        const auto protocol = ParseProtocolName(value);
        if (!protocol) {
            return Fail(error, "unknown protocol " + QuoteForMessage(value) + " (" +
                                   kProtocolChoices + ")");
        }
        choices.protocol = *protocol;
    } else if (reader.Take("--model", value, error)) {
        const auto model = ParseModelName(value);
        if (!model) {
            return Fail(error,
                        "unknown model " + QuoteForMessage(value) + " (" + kModelChoices + ")");
        }
        choices.model = *model;
    } else if (reader.Take("--address", value, error)) {
        const auto address = ParseBusAddress(value);
        if (!address) {
            return Fail(error,
                        "bad address " + QuoteForMessage(value) + " (" + kAddressChoices + ")");
        }
        choices.address = *address;
    } else if (reader.Take("--unit", value, error)) {
        if (value != "g" && value != "m/s2") {
            return Fail(error, "unknown unit " + QuoteForMessage(value) + " (g or m/s2)");
        }
        choices.unitIsG = value == "g";
    } else {
        // False with `error` left empty tells the caller to offer the argument elsewhere; false
        // with `error` set means stop.
        return false;
    }
    return true;
}

}  // namespace velmora
