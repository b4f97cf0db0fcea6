#include "sim_options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "protocol/sensor_types.h"

namespace velmora::sim {
namespace {

constexpr double kHighestRate = 2000;

std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<unsigned long long> ParseInteger(const std::string& text) {
    if (text.empty() || text[0] == '-' || text[0] == '+') {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0) {
        return std::nullopt;
    }
    return value;
}

template <size_t N>
int IndexOf(const char* const (&names)[N], const std::string& text) {
    for (size_t i = 0; i < N; ++i) {
        if (text == names[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// "x=12.5:1.0,y=25:0.5": axes not named keep their defaults.
bool ParseSignal(const std::string& text, std::array<AxisSignal, 3>& axes) {
    size_t at = 0;
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        const size_t equals = item.find('=');
        const size_t colon = item.find(':');
        if (equals != 1 || colon == std::string::npos || colon < equals) {
            return false;
        }
        const int axis = item[0] == 'x' ? 0 : item[0] == 'y' ? 1 : item[0] == 'z' ? 2 : -1;
        const auto frequency = ParseNumber(item.substr(2, colon - 2));
        const auto amplitude = ParseNumber(item.substr(colon + 1));
        if (axis < 0 || !frequency || !amplitude || *frequency < 0 || *frequency > 100000 ||
            *amplitude < 0 || *amplitude > 1000) {
            return false;
        }
        axes[axis] = {*frequency, *amplitude};
        at = comma + 1;
    }
    return true;
}

std::optional<double> ParseProbability(const std::string& text) {
    const auto value = ParseNumber(text);
    if (!value || *value < 0 || *value > 1) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

const char* SimUsage() {
    return "Usage: velmora-sim --link PATH [options]\n"
           "A virtual three-axis vibration sensor: answers as the sensor on a pseudo-terminal\n"
           "linked at PATH until SIGINT, SIGTERM or --duration ends.\n"
           "\n"
           "Options:\n"
           "  --link PATH                  where the sensor's device appears (required)\n"
           "  --protocol Tazu_68|Modbus03|Modbus04   [Modbus03]\n"
           "  --model VT5100|VT5200|VT5300|VT5400    [VT5300]\n"
           "  --layout NAME                force a payload layout: blockA-lead, blockA,\n"
           "                               blockA-ext, blockB, blockB-ext, blockC, blockC-ext,\n"
           "                               acc32, bcd, basic24, registers\n"
           "  --address N                  bus address 0-254 [1]\n"
           "  --mode answer|auto           [answer]\n"
           "  --rate HZ                    output rate in auto mode, up to 2000 [50]\n"
           "  --signal AXIS=FREQ:AMPL[,...]  sine per axis in Hz and g\n"
           "                               [x=12.5:1.0,y=25:0.5,z=50:0.25]\n"
           "  --bad-checksum P             probability per frame of one altered byte [0]\n"
           "  --drop P                     probability per frame of no reply [0]\n"
           "  --garbage P                  probability per frame of random bytes before it [0]\n"
           "  --chunks random|whole|bytes  how a frame is split into writes [whole]\n"
           "  --baud N                     starting baud rate, 2400-230400 [9600]\n"
           "  --parity N|E|O               starting parity [N]\n"
           "  --duration SECONDS           stop after this time [until SIGINT/SIGTERM]\n"
           "  --log FILE                   write the event lines there [standard output]\n"
           "  --seed N                     seed of the fault generator [random]\n"
           "  --ignore-config              answer no configuration command\n"
           "  -h, --help                   show this help\n"
           "  --version                    show the version\n";
}

ParsedOptions ParseSimOptions(const std::vector<std::string>& arguments) {
    ParsedOptions result;
    SimOptions options;
    std::string mode = "answer";
    double rate = 50;
    auto fail = [&result](const std::string& message) {
        result.error = message;
        return result;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        if (name == "--help" || name == "-h") {
            result.help = true;
            return result;
        }
        if (name == "--version") {
            result.version = true;
            return result;
        }
        if (name == "--ignore-config") {
            options.sensor.ignoreConfig = true;
            continue;
        }
        static const char* const kKnown[] = {
            "--link", "--protocol", "--model",        "--layout", "--address", "--mode",
            "--rate", "--signal",   "--bad-checksum", "--drop",   "--garbage", "--chunks",
            "--baud", "--parity",   "--duration",     "--log",    "--seed",
        };
        std::string value;
        const size_t equals = name.find('=');
        if (IndexOf(kKnown, name.substr(0, equals)) < 0) {
            return fail(name.rfind("--", 0) == 0 ? "unknown option " + name.substr(0, equals)
                                                 : "unexpected argument '" + name + "'");
        }
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        } else if (name.rfind("--", 0) == 0 && i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return fail("option " + name + " needs a value");
        }
        const std::string bad = "bad value '" + value + "' for " + name;
        if (name == "--link") {
            if (value.empty()) {
                return fail(bad);
            }
            options.link = value;
        } else if (name == "--protocol") {
            const int index = IndexOf(kProtocolNames, value);
            if (index < 0) {
                return fail(bad + " (Tazu_68, Modbus03 or Modbus04)");
            }
            options.sensor.protocolIndex = index;
        } else if (name == "--model") {
            const int index = IndexOf(kModelCodes, value);
            if (index < 0) {
                return fail(bad + " (VT5100, VT5200, VT5300 or VT5400)");
            }
            options.sensor.modelIndex = index;
        } else if (name == "--layout") {
            const auto layout = ParseLayoutName(value);
            if (!layout) {
                return fail(bad);
            }
            options.sensor.forcedLayout = layout;
        } else if (name == "--address") {
            const auto address = ParseInteger(value);
            if (!address || *address > 254) {
                return fail(bad + " (0 to 254)");
            }
            options.sensor.address = static_cast<uint8_t>(*address);
        } else if (name == "--mode") {
            if (value != "answer" && value != "auto") {
                return fail(bad + " (answer or auto)");
            }
            mode = value;
        } else if (name == "--rate") {
            const auto hz = ParseNumber(value);
            if (!hz || *hz <= 0 || *hz > kHighestRate) {
                return fail(bad + " (above 0, at most 2000)");
            }
            rate = *hz;
        } else if (name == "--signal") {
            if (!ParseSignal(value, options.signal)) {
                return fail(bad + " (AXIS=FREQ:AMPL[,...], AXIS x, y or z)");
            }
        } else if (name == "--bad-checksum" || name == "--drop" || name == "--garbage") {
            const auto p = ParseProbability(value);
            if (!p) {
                return fail(bad + " (a probability from 0 to 1)");
            }
            double& target = name == "--drop"      ? options.faults.drop
                             : name == "--garbage" ? options.faults.garbage
                                                   : options.faults.badChecksum;
            target = *p;
        } else if (name == "--chunks") {
            if (value == "whole") {
                options.faults.chunks = ChunkMode::Whole;
            } else if (value == "bytes") {
                options.faults.chunks = ChunkMode::Bytes;
            } else if (value == "random") {
                options.faults.chunks = ChunkMode::Random;
            } else {
                return fail(bad + " (random, whole or bytes)");
            }
        } else if (name == "--baud") {
            const auto baud = ParseInteger(value);
            bool listed = false;
            for (const int listedBaud : kBaudRates) {
                listed = listed || (baud && *baud == static_cast<unsigned long long>(listedBaud));
            }
            if (!listed) {
                return fail(bad + " (2400, 4800, 9600, 19200, 38400, 115200 or 230400)");
            }
            options.sensor.line.baud = static_cast<int>(*baud);
        } else if (name == "--parity") {
            if (value != "N" && value != "E" && value != "O") {
                return fail(bad + " (N, E or O)");
            }
            options.sensor.line.parity = value[0];
        } else if (name == "--duration") {
            const auto seconds = ParseNumber(value);
            if (!seconds || *seconds <= 0) {
                return fail(bad + " (seconds above 0)");
            }
            options.duration = *seconds;
        } else if (name == "--log") {
            if (value.empty()) {
                return fail(bad);
            }
            options.logPath = value;
        } else if (name == "--seed") {
            const auto seed = ParseInteger(value);
            if (!seed) {
                return fail(bad + " (an unsigned integer)");
            }
            options.faults.seed = *seed;
            options.seedGiven = true;
        }
    }
    if (options.link.empty()) {
        return fail("--link PATH is required");
    }
    if (options.sensor.forcedLayout &&
        !LayoutFits(*options.sensor.forcedLayout, options.sensor.protocolIndex,
                    options.sensor.modelIndex)) {
        return fail(std::string("layout ") + std::string(LayoutName(*options.sensor.forcedLayout)) +
                    " is not one the tool decodes for " +
                    kProtocolNames[options.sensor.protocolIndex] + " and " +
                    kModelCodes[options.sensor.modelIndex]);
    }
    options.sensor.outputRate = mode == "auto" ? rate : 0;
    result.options = options;
    return result;
}

}  // namespace velmora::sim
