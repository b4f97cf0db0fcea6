#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"
#include "protocol/receive_link.h"
#include "sensor_choices.h"
#include "sensor_line.h"

namespace velmora {

// What read, record and set share: the port and its line setting, and the sensor.
struct SensorOptions : DecodingChoices {
    std::string port;
    LineSetting line;
};

// Takes the next argument when it is one of the shared options. False when it is not one
// of them, or when its value is wrong (`error` is then set).
bool TakeSensorOption(OptionReader& reader, SensorOptions& options, std::string& error);

// Reads the arguments of a command that talks to one sensor: the shared options, and the
// command's own through `takeOwn` (true when it took the next argument; a wrong value sets
// `error`). Anything else, and a missing shared option, is an error.
using OwnOptionReader = std::function<bool(OptionReader& reader, std::string& error)>;
bool ReadSensorCommandOptions(const std::vector<std::string>& arguments, SensorOptions& options,
                              const OwnOptionReader& takeOwn, std::string& error);

// The shared options that must be given: --port, --protocol and --model.
bool CheckSensorOptions(const SensorOptions& options, std::string& error);

// What to warn of before talking to the sensor (a Modbus address outside 1 to 247);
// empty when nothing.
std::string AddressWarning(const SensorOptions& options);

// Who the commands talk to and how values are decoded.
DecodeContext ContextOf(const SensorOptions& options);

// A whole number from `lowest` to `highest` written in decimal digits only.
std::optional<long> ParseWholeNumber(const std::string& text, long lowest, long highest);

// The message for an argument no option takes.
std::string UnexpectedArgument(const std::string& argument);

// Values of the line options: a baud rate of the list, a parity letter N, E or O.
std::optional<int> ParseBaud(const std::string& text);
std::optional<char> ParseParity(const std::string& text);

// The help text of the shared options.
extern const char* const kSensorOptionsHelp;

}  // namespace velmora
