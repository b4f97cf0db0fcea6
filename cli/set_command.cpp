/*
 * Changes one setting of a sensor and then proves the change by listening or asking at the new
 * setting. RunSetCommand checks the arguments, opens the port, has SendAndAcknowledge repeat the
 * command until it is acknowledged or given up, and sees to it that this side has followed the
 * change. The proof is a frame count for an output rate above 0 and an answered read request for
 * the other settings. That proof, not the acknowledgement, decides between success and failure.
 * Helpers that run after CheckValue rely on it and dereference parse results without testing them
 * again.
 */
#include "set_command.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>

#include "exit_codes.h"
#include "measurement_request.h"
#include "message_text.h"
#include "protocol/config_commands.h"
#include "protocol/polling.h"
#include "protocol/rate_meter.h"
#include "protocol/sensor_commands.h"
#include "protocol/sensor_types.h"
#include "scan_plan.h"
#include "sensor_choices.h"
#include "sensor_line.h"
#include "sensor_options.h"

namespace velmora {

// The value lists in this text are repeated in the error messages of CheckValue, so a rate or baud
// rate added to one belongs in the other too.
std::string SetUsage() {
    return std::string(
               "Usage: velmora-cli set baud|rate|address|parity VALUE --port P\n"
               "                       --protocol X --model M [OPTION]...\n"
               "  or:  velmora-cli set save --port P --protocol Tazu_68 --model M [OPTION]...\n"
               "Send one configuration command with the window's frames (Modbus writes go\n"
               "out twice, as the sensor expects), wait for the acknowledgement, follow the\n"
               "change on this side (new baud rate, parity or address), and read back at the\n"
               "new setting to prove it.\n"
               "\n"
               "  baud B      2400, 4800, 9600, 19200, 38400, 115200 or 230400\n"
               "  rate HZ     output rate: 0 (Answer-output), 5, 10, 25, 50, 100, 200, 300, 400,\n"
               "              500 or 1000 (Auto-output at that rate)\n"
               "  address A   new bus address, 0 to 254\n"
               "  parity P    N, E or O (Modbus only)\n"
               "  save        store the settings in the sensor (Tazu_68 only)\n"
               "\n"
               "The options give the sensor's current settings:\n") +
           kSensorOptionsHelp +
           "  --help              show this help and exit\n"
           "\n"
           "Exit status: 0 the sensor answers as configured, 2 bad arguments, 3 no\n"
           "acknowledgement or no answer at the new setting, 4 the port cannot be opened.\n";
}

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Polling period while the command is pending; twice this is also the slack added to the answer
// time in SendAndAcknowledge.
constexpr milliseconds kRepeatCheck{50};
constexpr milliseconds kReadBackTime{1000};
// One second, so that the number of frames counted in it is the rate in hertz; with another length
// FramesPerSecond would have to convert.
constexpr milliseconds kRateWindow{1000};
constexpr milliseconds kOutputSettle{100};

// Filled by ParseSetOptions and to be used only after that has succeeded. An address stays as text
// in `value` and is parsed again where it is needed; `index` keeps its 0 for address and save.
struct SetOptions {
    SensorOptions sensor;
    ConfigKind kind = ConfigKind::None;
    std::string kindText;
    std::string value;
    int index = 0;  // baud, rate or parity list index
};

// Parallel to kKinds: the position of a name here picks the command kind there, so both lists must
// keep the same order and length.
const char* const kKindNames[] = {"baud", "rate", "address", "parity", "save"};
constexpr ConfigKind kKinds[] = {ConfigKind::Baud, ConfigKind::OutputRate, ConfigKind::Address,
                                 ConfigKind::Parity, ConfigKind::Save};

std::optional<int> IndexIn(const int* values, size_t count, int value) {
    for (size_t i = 0; i < count; ++i) {
        if (values[i] == value) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// Runs after all arguments have been read, because parity and save depend on the protocol, which
// may stand behind the words "parity N" or "save" on the command line.
bool CheckValue(SetOptions& options, std::string& error) {
    const std::string& value = options.value;
    if (options.kind == ConfigKind::None) {
        return Fail(error, "what to set is missing (baud, rate, address, parity or save)");
    }
    const bool needsValue = options.kind != ConfigKind::Save;
    if (needsValue && value.empty()) {
        return Fail(error, options.kindText + " needs a value");
    }
    if (!needsValue && !value.empty()) {
        return Fail(error, "save takes no value");
    }
    switch (options.kind) {
        case ConfigKind::Baud: {
            const auto baud = ParseBaud(value);
            if (!baud) {
                return Fail(error, "bad baud rate " + QuoteForMessage(value) +
                                       " (2400, 4800, 9600, 19200, 38400, 115200 or 230400)");
            }
            // The dereference holds as long as ParseBaud accepts no rate that is absent from
            // kBaudRates; an empty result here would be undefined behaviour.
            options.index = *IndexIn(kBaudRates, std::size(kBaudRates), *baud);
            return true;
        }
        case ConfigKind::OutputRate: {
            // Two steps: the range first, then the list. A rate of 30 passes the range 0 to 1000
            // but is not in the list, so it is refused with the same message as 2000.
            const auto rate = ParseWholeNumber(value, 0, 1000);
            const auto index =
                rate ? IndexIn(kOutputRates, std::size(kOutputRates), static_cast<int>(*rate))
                     : std::nullopt;
            if (!index) {
                return Fail(error, "bad rate " + QuoteForMessage(value) +
                                       " (0, 5, 10, 25, 50, 100, 200, 300, 400, 500 or 1000)");
            }
            options.index = *index;
            return true;
        }
        case ConfigKind::Address:
            if (!ParseBusAddress(value)) {
                return Fail(error,
                            "bad address " + QuoteForMessage(value) + " (" + kAddressChoices + ")");
            }
            return true;
        case ConfigKind::Parity: {
            const auto parity = ParseParity(value);
            if (!parity) {
                return Fail(error, "bad parity " + QuoteForMessage(value) + " (N, E or O)");
            }
            // N gives 0, E gives 1 and whatever else ParseParity lets through counts as O and
            // gives 2. This is the index that ModbusParityValue later turns into the value sent.
            options.index = parity == 'N' ? 0 : parity == 'E' ? 1 : 2;
            if (options.sensor.protocol == kTazu68) {
                return Fail(error, "the parity is set with Modbus only");
            }
            return true;
        }
        // Only save arrives here: a missing kind was refused at the top and the other four kinds
        // have cases of their own.
        default:
            if (options.sensor.protocol != kTazu68) {
                return Fail(error, "save is a Tazu_68 command; Modbus sensors keep their settings");
            }
            return true;
    }
}

bool ParseSetOptions(const std::vector<std::string>& arguments, SetOptions& options,
                     std::string& error) {
    // Words taken so far that are not options: 0 means the kind comes next, 1 the value, and from
    // 2 on a further word is not taken here.
    int positional = 0;
    // What to set, then its value.
    const auto takeOwn = [&](OptionReader& reader, std::string& error) {
        if (reader.PeekIsOption() || positional >= 2) {
            return false;
        }
        const std::string next = reader.Next();
        // The count is compared before it goes up. In "set baud 9600" the word "baud" sees 0 and
        // falls through to the name lookup, while "9600" sees 1 and is stored as the value.
        if (positional++ == 1) {
            options.value = next;
            return true;
        }
        const int kind = IndexOf(kKindNames, next);
        if (kind < 0) {
            return Fail(error, "cannot set " + QuoteForMessage(next) +
                                   " (baud, rate, address, parity or save)");
        }
        options.kind = kKinds[kind];
        options.kindText = next;
        return true;
    };
    return ReadSensorCommandOptions(arguments, options.sensor, takeOwn, error) &&
           CheckValue(options, error);
}

// Begins the command in the session, which sends it and leaves it pending.
void BeginCommand(const SetOptions& options, SensorSession& session) {
    switch (options.kind) {
        case ConfigKind::Baud:
            session.SetSensorBaud(options.index);
            break;
        case ConfigKind::OutputRate:
            // Always to the sensor: the tool's own polling rate means nothing here.
            session.AssumeMode(OutputMode::Auto);
            session.SetSensorOutputRate(options.index);
            break;
        case ConfigKind::Address:
            (void)session.SetSensorAddress(options.value);  // checked with the options
            break;
        case ConfigKind::Parity:
            session.SetSensorParity(options.index);
            break;
        default:
            (void)session.SaveSensorSettings();  // checked with the options
            break;
    }
}

// The value the command sends, as the session follows it.
uint8_t CommandValue(const SetOptions& options) {
    // Must give the same coding as ConfigCommands::SetBaud, SetAddress and SetParity, since it
    // stands in for the value an acknowledgement would have reported. Rate and save yield 0, as
    // Acknowledged reports no applied kind for them.
    switch (options.kind) {
        case ConfigKind::Baud:
            return options.sensor.protocol == kTazu68 ? static_cast<uint8_t>(options.index)
                                                      : ModbusBaudValue(options.index);
        // Needs no protocol test, because CheckValue refuses parity with Tazu_68.
        case ConfigKind::Parity:
            return ModbusParityValue(options.index);
        case ConfigKind::Address:
            return *ParseBusAddress(options.value);
        default:
            return 0;
    }
}

// Sends the command and has the session repeat it in place of the read request until the
// sensor has acknowledged it (twice with Modbus) or its answer time is over. Polling
// often lets each repetition follow the reply timeout of the one before at once.
// Whether it was acknowledged in full; `sent` counts the command's frames on the line.
bool SendAndAcknowledge(SensorLine& line, const SetOptions& options, int& sent) {
    SensorSession& session = line.session();
    // Both counters belong to the line and are compared with their values from before the command,
    // so the outcome shows as a change and not as an absolute number.
    const long completed = line.commandsCompleted();
    const long unanswered = line.commandsUnanswered();
    // Read requests may pass this tap as well, so a frame counts only when its length and bytes
    // equal those of the command. The tap refers to `sent` and `session` by reference and has to
    // be removed before this function returns.
    session.SetTransmitTap([&](const TxFrame& frame) {
        const TxFrame& command = session.commandFrame();
        sent += frame.length == command.length &&
                std::equal(frame.data(), frame.data() + frame.size(), command.data());
    });
    // Comes after the tap is set, otherwise a frame sent at once would be missing from `sent`.
    BeginCommand(options, session);
    session.StartPolling(kRepeatCheck);
    // Waits at most 2000 + 2 * 50 = 2100 ms, a little longer than the answer time, so that the
    // session's own giving up can still be seen here.
    line.WaitUntil(
        [&] {
            return line.commandsCompleted() != completed || line.commandsUnanswered() != unanswered;
        },
        ConfigCommands::kAnswerTime + kRepeatCheck * 2);
    session.StopPolling();
    // A command left pending would go out in place of the read requests that the read-back depends
    // on.
    session.DropCommand();
    session.SetTransmitTap(nullptr);
    // Giving up and running out of time both leave this counter unchanged and so count as not
    // acknowledged.
    return line.commandsCompleted() != completed;
}

// Counts the frames the sensor sends by itself in one second, from its first frame on.
int FramesPerSecond(SensorLine& line) {
    ReceiveLink& link = line.link();
    link.receiveState = ReceiveState::Idle;
    line.Pause(kOutputSettle);  // frames of the old rate still under way
    // Reset after the pause, so that frames of the old rate do not pass for the first frame of the
    // new one.
    link.frameCount = 0;
    if (!line.WaitUntil([&] { return link.frameCount > 0; },
                        std::chrono::duration_cast<milliseconds>(ListenTime(line.line())))) {
        // Silence is a result, not an error: the caller takes 0 as a failure for a rate above 0
        // and as the wanted state for rate 0.
        return 0;
    }
    // The first frame only marks the start of the window and is left out of the count.
    link.frameCount = 0;
    line.Pause(kRateWindow);
    return link.frameCount;
}

// Modbus addresses outside 1 to 247: the current one, and the new one of "set address".
std::vector<std::string> Warnings(const SetOptions& options) {
    std::vector<std::string> warnings;
    if (std::string warning = AddressWarning(options.sensor); !warning.empty()) {
        warnings.push_back(warning);
    }
    // The address was parsed successfully in CheckValue, so the dereference below has a value. A
    // warning does not stop the command.
    if (options.kind == ConfigKind::Address && options.sensor.protocol != kTazu68) {
        if (std::string warning = ModbusAddressWarning(*ParseBusAddress(options.value));
            !warning.empty()) {
            warnings.push_back("the new " + warning);
        }
    }
    return warnings;
}

// Reads the line's present settings, not the options, which still hold the ones from before the
// change.
std::string SettingText(const SensorLine& line) {
    return LineText(line.line()) + ", " + kProtocolNames[line.context().protocolIndex] +
           ", address " + std::to_string(line.context().busAddress);
}

}  // namespace

int RunSetCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    SetOptions options;
    std::string error;
    if (!ParseSetOptions(arguments, options, error)) {
        std::fprintf(err, "velmora-cli set: %s\nTry 'velmora-cli set --help'.\n", error.c_str());
        return kExitBadArguments;
    }
    const SensorOptions& sensor = options.sensor;
    const std::string what =
        "set " + options.kindText + (options.value.empty() ? "" : " " + options.value);
    for (const std::string& warning : Warnings(options)) {
        std::fprintf(err, "velmora-cli %s: warning: %s\n", what.c_str(), warning.c_str());
    }
    SensorLine line;
    line.context() = ContextOf(sensor);
    if (!line.Open(sensor.port, sensor.line)) {
        std::fprintf(err, "velmora-cli %s: cannot open %s: %s\n", what.c_str(), sensor.port.c_str(),
                     line.openFailure().c_str());
        return kExitPortFailed;
    }

    int sent = 0;
    const bool acknowledged = SendAndAcknowledge(line, options, sent);
    const std::string sentText =
        HexForMessage(line.session().commandFrame().data(), line.session().commandFrame().size());
    // Tested before following the command, so that a vanished port is reported with its own reason
    // and not as a failed reopening.
    if (line.lost()) {
        std::fprintf(err, "velmora-cli %s: %s went away (%s)\n", what.c_str(), sensor.port.c_str(),
                     line.lostReason().c_str());
        return kExitPortFailed;
    }

    // An acknowledged command has been followed on this side already (the port reopened at
    // the new baud rate or parity, the new address in use). Without the full
    // acknowledgement the sensor may have changed all the same (an echo lost on the way):
    // follow it too, and the read-back at the new setting tells.
    if (!acknowledged) {
        line.session().FollowCommand(options.kind, CommandValue(options));
    }
    // Covers both ways of following: the reopening done on acknowledgement and the one
    // FollowCommand may just have tried.
    if (!line.IsOpen()) {
        std::fprintf(err, "velmora-cli %s: cannot open %s again at %s: %s\n", what.c_str(),
                     sensor.port.c_str(), LineText(line.line()).c_str(),
                     line.openFailure().c_str());
        return kExitPortFailed;
    }

    std::string proof;
    std::string failure;
    // A sensor set to a rate above 0 sends by itself, so it is proved by counting and no read
    // request is made.
    if (options.kind == ConfigKind::OutputRate && options.index > 0) {
        const int expected = kOutputRates[options.index];
        const int count = FramesPerSecond(line);
        // The raw count need not equal the nominal rate, so the rate RateBand assigns to it is
        // compared, while the messages give the raw count. With no frames the rate stays 0 and
        // cannot match.
        const int rate = count > 0 ? RateBand(count, 1024).rate : 0;
        if (rate == expected) {
            proof = "the sensor sends " + std::to_string(count) + " frames per second";
        } else {
            failure = "the sensor sends " + std::to_string(count) +
                      " frames per second by itself, not " + std::to_string(expected);
        }
    } else {
        // Rate 0 needs two proofs: the sensor has fallen silent, and it answers when asked. If
        // frames still arrive, the request is skipped, since `failure` is already set.
        if (options.kind == ConfigKind::OutputRate) {
            const int count = FramesPerSecond(line);
            if (count > 0) {
                failure = "the sensor still sends " + std::to_string(count) +
                          " frames per second by itself";
            }
        }
        int requests = 0;
        if (failure.empty()) {
            if (RequestMeasurement(line, kReadBackTime, requests)) {
                proof = "the sensor answers at " + SettingText(line);
            } else {
                failure = "the read-back failed: " + NoAnswerText(line, kReadBackTime, requests);
            }
        }
    }

    // Exactly one of `proof` and `failure` has text by now. An acknowledged command whose proof
    // failed still ends with kExitNoAnswer.
    if (!failure.empty()) {
        const std::string ackText = acknowledged ? "acknowledged, but "
                                                 : "not acknowledged (sent " + sentText + " " +
                                                       std::to_string(sent) +
                                                       (sent == 1 ? " time" : " times") + "), and ";
        std::fprintf(err, "velmora-cli %s: %s%s\n", what.c_str(), ackText.c_str(), failure.c_str());
        return kExitNoAnswer;
    }
    // Also reached without an acknowledgement, when the proof alone shows that the sensor took the
    // change.
    std::fprintf(out, "%s: %s; %s\n", what.c_str(),
                 acknowledged ? "acknowledged" : "no acknowledgement came, but the change holds",
                 proof.c_str());
    std::fflush(out);
    return kExitDone;
}

}  // namespace velmora
