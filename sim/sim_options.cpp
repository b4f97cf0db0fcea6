/*
 * Turns the command line into a SimOptions, or into the first error it meets. One pass over the
 * arguments gathers the settings every sensor starts from and keeps the --sensor and --silent
 * forms as text. The bus is built only after that pass, so an option also reaches a --sensor that
 * stands before it. Building goes in steps that depend on each other: the address range, the
 * per-sensor forms, the silences, and then the checks that need the finished sensors. The options
 * are handed over only when all of it has passed.
 */
#include "sim_options.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string_view>

#include "protocol/sensor_types.h"

namespace velmora::sim {
namespace {

// Addresses 1 to 254 hold exactly this many sensors, so the full count fits only with the first at
// address 1.
constexpr unsigned long long kMostSensors = 254;
constexpr unsigned kHighestBusAddress = 254;
constexpr double kLongestTurnaroundMs = 1000;
constexpr std::chrono::microseconds kBusTurnaround{3000};

// The per-sensor settings that are also options of their own.
constexpr const char* kSensorOptions[] = {
    "--protocol", "--model",        "--layout", "--address", "--mode",  "--rate",
    "--signal",   "--bad-checksum", "--drop",   "--garbage", "--drift",
};
// ParseSimOptions takes an option with a value only when one of the two lists has its name. A name
// added here also needs a branch there: without one it would consume its value and change nothing.
constexpr const char* kBusOptions[] = {
    "--link",   "--sensors",  "--sensor", "--silent", "--chunks",    "--baud",
    "--parity", "--duration", "--log",    "--seed",   "--line-time", "--turnaround",
};

template <size_t N>
bool Listed(const char* const (&names)[N], const std::string& text) {
    return std::find(std::begin(names), std::end(names), text) != std::end(names);
}

std::string Describe(const char* what, unsigned address) {
    return std::string(what) + " " + std::to_string(address);
}

}  // namespace

// The limits and the defaults in brackets are written out by hand and must change with the code,
// as with the 3 ms turnaround, which is kBusTurnaround. The text is one literal with static
// lifetime, so the caller has nothing to free.
const char* SimUsage() {
    return "Usage: velmora-sim --link PATH [options]\n"
           "A virtual three-axis vibration sensor: answers as the sensor on a\n"
           "pseudo-terminal linked at PATH until SIGINT, SIGTERM or --duration ends.\n"
           "\n"
           "Options:\n"
           "  --link PATH                  where the sensor's device appears (required)\n"
           "  --protocol Tazu_68|Modbus03|Modbus04   [Modbus03]\n"
           "  --model VT5100|VT5200|VT5300|VT5400    [VT5300]\n"
           "  --layout NAME                force a payload layout: blockA-lead, blockA,\n"
           "                               blockA-ext, blockB, blockB-ext, blockC,\n"
           "                               blockC-ext, acc32, bcd, basic24, registers\n"
           "  --address N                  bus address 0-254; the first of a bus [1]\n"
           "  --mode answer|auto           [answer]\n"
           "  --rate HZ                    output rate in auto mode, up to 2000 [50]\n"
           "  --signal AXIS=FREQ:AMPL[,...]  sine per axis in Hz and g\n"
           "                               [x=12.5:1.0,y=25:0.5,z=50:0.25]\n"
           "  --drift PERIOD:LOW:HIGH      amplitude factor from LOW to HIGH and back over\n"
           "                               PERIOD seconds [none]\n"
           "  --bad-checksum P             probability per frame of one altered byte [0]\n"
           "  --drop P                     probability per frame of no reply [0]\n"
           "  --garbage P                  probability per frame of random bytes before\n"
           "                               it [0]\n"
           "  --chunks random|whole|bytes  how a frame is split into writes [whole]\n"
           "  --baud N                     starting baud rate, 2400-230400 [9600]\n"
           "  --parity N|E|O               starting parity [N]\n"
           "  --duration SECONDS           stop after this time [until SIGINT/SIGTERM]\n"
           "  --log FILE                   write the event lines there [standard output]\n"
           "  --seed N                     seed of the fault generator [random]\n"
           "  --ignore-config              answer no configuration command\n"
           "A bus of sensors on the one line:\n"
           "  --sensors N                  N sensors at --address and the addresses after it\n"
           "                               [1, or 0 when --sensor is given]\n"
           "  --sensor ADDR[:KEY=VALUE,...]  a sensor at ADDR with its own settings:\n"
           "                               protocol, model, layout, mode, rate, x, y, z (or\n"
           "                               signal), drift, bad-checksum, drop, garbage,\n"
           "                               silent, ignore-config; the options above are\n"
           "                               the defaults\n"
           "  --silent ADDR:FROM-TO        the sensor at ADDR hears and sends nothing from\n"
           "                               FROM to TO seconds after the start\n"
           "  --line-time real|none        frames take their time at the baud rate\n"
           "                               [real with two sensors or more]\n"
           "  --turnaround MS              from the request's end and 3.5 characters of\n"
           "                               quiet to the reply [3 with two sensors or more,\n"
           "                               else 0]\n"
           "  -h, --help                   show this help\n"
           "  --version                    show the version\n";
}

ParsedOptions ParseSimOptions(const std::vector<std::string>& arguments) {
    ParsedOptions result;
    SimOptions options;
    SensorDraft defaults;
    std::optional<unsigned long long> sensorCount;
    std::vector<std::string> sensorForms;
    std::vector<std::string> silentForms;
    std::optional<bool> realLineTime;
    std::optional<std::chrono::microseconds> turnaround;
    // Returns a copy of `result` with the message added. `result.options` is filled only at the
    // very end, so a caller never sees half-read options beside an error.
    auto fail = [&result](const std::string& message) {
        result.error = message;
        return result;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        // Help and version end the parsing at once, so a mistake after them goes unreported while
        // one before them still wins.
        if (name == "--help" || name == "-h") {
            result.help = true;
            return result;
        }
        if (name == "--version") {
            result.version = true;
            return result;
        }
        if (name == "--ignore-config") {
            defaults.setup.settings.ignoreConfig = true;
            continue;
        }
        std::string value;
        // Both `--rate=50` and `--rate 50` are accepted. Only the first equals sign splits, so
        // `--signal=x=5:1` gives the value `x=5:1`. Without a sign, `equals` is npos and `bare` is
        // the whole argument.
        const size_t equals = name.find('=');
        const std::string bare = name.substr(0, equals);
        if (!Listed(kSensorOptions, bare) && !Listed(kBusOptions, bare)) {
            return fail(name.rfind("--", 0) == 0 ? "unknown option " + bare
                                                 : "unexpected argument '" + name + "'");
        }
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return fail("option " + name + " needs a value");
        }
        const std::string bad = "bad value '" + value + "' for " + name;
        if (Listed(kSensorOptions, name)) {
            std::string hint;
            // Cutting off the two dashes leaves the same key that the KEY=VALUE part of --sensor
            // uses, such as `rate`.
            if (ApplySensorSetting(name.substr(2), value, defaults, hint) !=
                SettingResult::Applied) {
                return fail(bad + " (" + hint + ")");
            }
        } else if (name == "--link") {
            if (value.empty()) {
                return fail(bad);
            }
            options.link = value;
        } else if (name == "--sensors") {
            sensorCount = ParseInteger(value);
            if (!sensorCount || *sensorCount < 1 || *sensorCount > kMostSensors) {
                return fail(bad + " (1 to 254)");
            }
        } else if (name == "--sensor") {
            // Kept as text: if it were parsed here, the form would miss the defaults set by
            // options further on.
            sensorForms.push_back(value);
        } else if (name == "--silent") {
            silentForms.push_back(value);
        } else if (name == "--chunks") {
            if (value == "whole") {
                defaults.setup.faults.chunks = ChunkMode::Whole;
            } else if (value == "bytes") {
                defaults.setup.faults.chunks = ChunkMode::Bytes;
            } else if (value == "random") {
                defaults.setup.faults.chunks = ChunkMode::Random;
            } else {
                return fail(bad + " (random, whole or bytes)");
            }
        } else if (name == "--baud") {
            const auto baud = ParseInteger(value);
            bool listed = false;
            // A failed parse leaves `baud` empty, so the test checks that before reading it. A
            // match also proves that the value fits the int cast below.
            for (const int listedBaud : kBaudRates) {
                listed = listed || (baud && *baud == static_cast<unsigned long long>(listedBaud));
            }
            if (!listed) {
                return fail(bad + " (2400, 4800, 9600, 19200, 38400, 115200 or 230400)");
            }
            defaults.setup.settings.line.baud = static_cast<int>(*baud);
        } else if (name == "--parity") {
            if (value != "N" && value != "E" && value != "O") {
                return fail(bad + " (N, E or O)");
            }
            defaults.setup.settings.line.parity = value[0];
        } else if (name == "--duration") {
            const auto seconds = ParseNumber(value);
            // Zero is refused because a duration of 0 in SimOptions means running until a signal.
            if (!seconds || *seconds <= 0) {
                return fail(bad + " (seconds above 0)");
            }
            options.duration = *seconds;
        } else if (name == "--log") {
            // An empty path stands for standard output in SimOptions, so `--log=` is an error and
            // does not quietly switch the file off.
            if (value.empty()) {
                return fail(bad);
            }
            options.logPath = value;
        } else if (name == "--seed") {
            const auto seed = ParseInteger(value);
            if (!seed) {
                return fail(bad + " (an unsigned integer)");
            }
            // Zero is as good a seed as another number, so a separate flag records that one was
            // given.
            defaults.setup.faults.seed = *seed;
            options.seedGiven = true;
        } else if (name == "--line-time") {
            if (value != "real" && value != "none") {
                return fail(bad + " (real or none)");
            }
            realLineTime = value == "real";
        } else if (name == "--turnaround") {
            const auto ms = ParseNumber(value);
            if (!ms || *ms < 0 || *ms > kLongestTurnaroundMs) {
                return fail(bad + " (milliseconds from 0 to 1000)");
            }
            // Milliseconds become whole microseconds, and adding 0.5 before the cast rounds to the
            // nearest: 1.2346 ms is 1234.6, then 1235.1, and gives 1235.
            turnaround = std::chrono::microseconds(static_cast<long long>(*ms * 1000 + 0.5));
        }
    }
    if (options.link.empty()) {
        return fail("--link PATH is required");
    }

    // The bus: the range of --sensors, and every sensor of the per-sensor form.
    std::map<unsigned, SensorSetup> bus;
    const unsigned first = defaults.setup.settings.address;
    // Without --sensors there is one sensor at --address, unless --sensor forms are given, which
    // then define the bus alone. Either way the bus gets at least one entry, which StartLines
    // relies on.
    const unsigned long long count = sensorCount.value_or(sensorForms.empty() ? 1 : 0);
    // The last address is first + count - 1: from 250, five sensors end at 254 and pass, while six
    // would end at 255 and fail. This also keeps the uint8_t cast below in range.
    if (count > 0 && first + count - 1 > kHighestBusAddress) {
        return fail("--sensors " + std::to_string(count) + " from address " +
                    std::to_string(first) + " goes beyond address 254");
    }
    for (unsigned address = first; address < first + count; ++address) {
        SensorDraft draft = defaults;
        draft.setup.settings.address = static_cast<uint8_t>(address);
        bus[address] = draft.Finished();
    }
    // Tells a repeated form from an override. With a range covering 1 to 3, `--sensor 2:rate=10`
    // replaces the sensor at address 2, but a second form for 2 is an error; `bus` alone could not
    // show the difference. The first lookup of an address creates its entry as false.
    std::map<unsigned, bool> formGiven;
    for (const std::string& form : sensorForms) {
        SensorDraft draft = defaults;
        uint8_t address = 0;
        const std::string error = ParseSensorForm(form, address, draft);
        if (!error.empty()) {
            return fail("bad " + error + " in --sensor " + form);
        }
        if (formGiven[address]) {
            return fail(Describe("--sensor given twice for address", address));
        }
        formGiven[address] = true;
        bus[address] = draft.Finished();
    }
    // Comes after the forms, since a form replaces the whole setup at its address and would drop a
    // window added before. Repeated --silent options for one address add up.
    for (const std::string& form : silentForms) {
        const size_t colon = form.find(':');
        const auto address = ParseInteger(form.substr(0, colon));
        const auto window =
            colon == std::string::npos ? std::nullopt : ParseTimeWindow(form.substr(colon + 1));
        if (!address || !window) {
            return fail("bad value '" + form + "' for --silent (ADDR:FROM-TO in seconds)");
        }
        const auto sensor = bus.find(static_cast<unsigned>(*address));
        if (sensor == bus.end()) {
            return fail("--silent " + form + ": no sensor at address " + std::to_string(*address));
        }
        sensor->second.silent.push_back(*window);
    }
    // The map runs in rising address order, so `options.bus` gets that order too, and with it each
    // sensor's place for its seed.
    for (const auto& [address, setup] : bus) {
        const SensorSettings& settings = setup.settings;
        if (bus.size() > 1 && address == 0) {
            return fail("address 0 is for broadcasts: a bus of several sensors takes 1 to 254");
        }
        // Checked only now because layout, protocol and model can arrive in any order, from the
        // defaults or from a form.
        if (settings.forcedLayout &&
            !LayoutFits(*settings.forcedLayout, settings.protocolIndex, settings.modelIndex)) {
            return fail(std::string("layout ") + std::string(LayoutName(*settings.forcedLayout)) +
                        " is not one the tool decodes for " +
                        kProtocolNames[settings.protocolIndex] + " and " +
                        kModelCodes[settings.modelIndex] +
                        (bus.size() > 1 ? " (" + Describe("sensor", address) + ")" : ""));
        }
        options.bus.push_back(setup);
    }
    // Real line time and the 3 ms turnaround are defaults for two sensors or more. A value from
    // the command line wins in both cases; the optionals tell `--turnaround 0` from no option at
    // all.
    const bool several = options.bus.size() > 1;
    options.timing.real = realLineTime.value_or(several);
    options.timing.turnaround =
        turnaround.value_or(several ? kBusTurnaround : std::chrono::microseconds{0});
    // Must follow the choice of timing: `--chunks bytes` alone passes for one sensor, but with
    // `--sensors 2` the line time turns real by default and the pair is refused.
    if (options.timing.real && defaults.setup.faults.chunks != ChunkMode::Whole) {
        return fail("--chunks cuts frames only where frames take no time: add --line-time none");
    }

    const SensorSetup finished = defaults.Finished();
    options.sensor = finished.settings;
    options.signal = finished.signal;
    options.faults = finished.faults;
    options.drift = finished.drift;
    result.options = options;
    return result;
}

}  // namespace velmora::sim
