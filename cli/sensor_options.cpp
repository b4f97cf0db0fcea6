/*
 * Reads the command-line options shared by the commands that talk to one sensor.
 * ReadSensorCommandOptions drives the loop: each argument is offered to the shared options, then
 * to the command's own reader, and is refused if neither takes it. TakeSensorOption handles the
 * port and line setting and leaves the rest to TakeDecodingOption. Once all arguments are read,
 * the required options are checked, so their order on the command line does not matter.
 */
#include "sensor_options.h"

#include "message_text.h"
#include "protocol/sensor_types.h"
#include "sensor_choices.h"

namespace velmora {

// The accepted values are written out by hand here and in the error messages, while the parsers
// use tables such as kBaudRates; a change to a table needs the texts changed too.
const char* const kSensorOptionsHelp =
    "  --port P            the serial device (required): a path (/dev/ttyUSB0, or\n"
    "                      c1/sensor relative to the working folder) or a name under\n"
    "                      /dev (ttyUSB0)\n"
    "  --baud B            baud rate: 2400, 4800, 9600, 19200, 38400, 115200 or\n"
    "                      230400 (default 9600)\n"
    "  --parity N|E|O      parity (default N); 8 data bits and one stop bit always\n"
    "  --protocol X        Tazu_68, Modbus03 or Modbus04 (required)\n"
    "  --model M           VT5100, VT5200, VT5300 or VT5400 (required)\n"
    "  --address A         bus address, 0 to 254 (default 1); Modbus sensors answer\n"
    "                      at 1 to 247 and 0 is the Modbus broadcast (a warning\n"
    "                      outside 1-247)\n"
    "  --unit g|m/s2       unit of acceleration (default g)\n";

DecodeContext ContextOf(const SensorOptions& options) {
    DecodeContext context;
    context.busAddress = options.address;
    context.modelIndex = options.model;
    context.protocolIndex = options.protocol;
    context.unitIsG = options.unitIsG;
    return context;
}

std::optional<long> ParseWholeNumber(const std::string& text, long lowest, long highest) {
    // Nine digits reach at most 999,999,999, which fits even a 32-bit long, so stol cannot throw.
    // The limit counts leading zeros: "0000000005" has ten digits and is refused. Signs and spaces
    // fail the digit test.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const long value = std::stol(text);
    if (value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

std::string UnexpectedArgument(const std::string& argument) {
    // A lone "-" is called an unexpected argument, not an option.
    const bool option = argument.size() > 1 && argument[0] == '-';
    return (option ? "unknown option " : "unexpected argument ") + QuoteForMessage(argument);
}

std::optional<int> ParseBaud(const std::string& text) {
    for (const int baud : kBaudRates) {
        // Comparing text instead of numbers accepts only the plain spelling: "9600" matches,
        // "09600" does not.
        if (text == std::to_string(baud)) {
            return baud;
        }
    }
    return std::nullopt;
}

std::optional<char> ParseParity(const std::string& text) {
    for (const char letter : kParityLetters) {
        // The arithmetic gives the lower-case form: 'N' - 'A' + 'a' is 'n'. Either case is
        // accepted, but the upper-case letter is returned.
        if (text.size() == 1 && (text[0] == letter || text[0] == letter - 'A' + 'a')) {
            return letter;
        }
    }
    return std::nullopt;
}

bool TakeSensorOption(OptionReader& reader, SensorOptions& options, std::string& error) {
    std::string value;
    if (reader.Take("--port", value, error)) {
        if (value.empty()) {
            return Fail(error, "--port needs a device");
        }
        options.port = value;
    } else if (reader.Take("--baud", value, error)) {
        const auto baud = ParseBaud(value);
        if (!baud) {
            return Fail(error, "bad baud rate " + QuoteForMessage(value) +
                                   " (2400, 4800, 9600, 19200, 38400, 115200 or 230400)");
        }
        options.line.baud = *baud;
    } else if (reader.Take("--parity", value, error)) {
        const auto parity = ParseParity(value);
        if (!parity) {
            return Fail(error, "bad parity " + QuoteForMessage(value) + " (N, E or O)");
        }
        options.line.parity = *parity;
    } else {
        return TakeDecodingOption(reader, options, error);
    }
    return true;
}

bool ReadSensorCommandOptions(const std::vector<std::string>& arguments, SensorOptions& options,
                              const OwnOptionReader& takeOwn, std::string& error) {
    OptionReader reader(arguments);
    while (!reader.Done()) {
        // `error` must be empty on entry, because it separates "not my option" from "bad value".
        // The command's own reader is not asked once a shared option has reported a bad value, so
        // that message is kept.
        if (TakeSensorOption(reader, options, error) || (error.empty() && takeOwn(reader, error))) {
            continue;
        }
        if (!error.empty()) {
            return false;
        }
        return Fail(error, UnexpectedArgument(reader.Next()));
    }
    return CheckSensorOptions(options, error);
}

std::string AddressWarning(const SensorOptions& options) {
    // Any protocol other than Tazu_68 is treated as Modbus, even the unset -1, so the protocol
    // should have been checked before.
    return options.protocol == kTazu68 ? std::string() : ModbusAddressWarning(options.address);
}

bool CheckSensorOptions(const SensorOptions& options, std::string& error) {
    if (options.port.empty()) {
        return Fail(error, "--port is required");
    }
    // Index 0 is a valid protocol or model; only the negative default means not given.
    if (options.protocol < 0) {
        return Fail(error, "--protocol is required");
    }
    if (options.model < 0) {
        return Fail(error, "--model is required");
    }
    return true;
}

}  // namespace velmora
