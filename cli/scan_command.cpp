/*
 * Runs the scan command: turns the arguments into choices, plans a list of line settings with
 * addresses to ask, and walks that plan on one port after another. On each port a step first
 * listens for frames that arrive unasked, if the plan says so, and then sends read requests. A
 * frame from a sensor not yet known on the port leads to a closer look that settles mode, rate and
 * model. What is found gathers in one list shared by the ports, said on the error stream at once
 * and printed as a table or JSON at the end. The port's received bytes are the common ground of
 * these steps, so they are cleared before each new question.
 */
#include "scan_command.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>

#include "cli_options.h"
#include "exit_codes.h"
#include "json_output.h"
#include "message_text.h"
#include "port_list.h"
#include "protocol/frame_search.h"
#include "protocol/rate_meter.h"
#include "protocol/reply_layouts.h"
#include "protocol/sensor_commands.h"
#include "protocol/sensor_types.h"
#include "scan_plan.h"
#include "sensor_choices.h"
#include "sensor_line.h"
#include "sensor_options.h"
#include "status_line.h"

namespace velmora {

// The bounds named here, such as 0 to 9 for --retries, are enforced separately in
// ParseScanOptions, so both must change together.
std::string ScanUsage() {
    return "Usage: velmora-cli scan [OPTION]...\n"
           "Find sensors on serial ports: listen at each line setting for a sensor that\n"
           "sends by itself, then ask for a measurement at each address, the common\n"
           "settings first.\n"
           "\n"
           "Every option but --all, --json, --retries and --turnaround may be given more\n"
           "than once.\n"
           "  --port P            a serial device: a path, or a name under /dev (default:\n"
           "                      every port the window lists)\n"
           "  --baud B            a baud rate (default: all, 2400 to 230400)\n"
           "  --parity N|E|O      a parity (default: N, E and O)\n"
           "  --protocol X        Tazu_68, Modbus03 or Modbus04 (default: Modbus03 and\n"
           "                      Tazu_68)\n"
           "  --address A|A-B     an address or a range, 0 to 254 (default: 1-16); Modbus\n"
           "                      sensors answer at 1 to 247 (a warning outside)\n"
           "  --all               list every sensor of a port (several on one bus), not only\n"
           "                      the first\n"
           "  --json              print what was found as JSON instead of a table\n"
           "  --retries N         ask an address that gave no valid reply again N times,\n"
           "                      0 to 9 (default 1)\n"
           "  --turnaround MS     how long a sensor may take to begin its reply (default 30)\n"
           "  --help              show this help and exit\n"
           "\n"
           "Each sensor is said on standard error when it is found; the table (or JSON) of\n"
           "all comes on standard output at the end. Progress is shown on standard error\n"
           "when it is a terminal.\n"
           "Exit status: 0 a sensor was found, 2 bad arguments, 3 nothing found,\n"
           "4 no port could be opened.\n";
}

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// One second, so that the number of frames counted in it is already a rate in Hz. With another
// length the count would have to be scaled before it goes to RateBand.
constexpr milliseconds kRateWindow{1000};

// An empty `ports` means none was named, and RunScanCommand then fills in its own list. A scalar
// option given twice keeps its last value, while the lists grow.
struct ScanOptions {
    std::vector<std::string> ports;
    ScanChoices choices;
    bool all = false;
    bool json = false;
};

// `protocol` is an index into kProtocolNames. `rate` is filled only when `autoOutput` is true and
// stays 0 otherwise; `model` is "?" when no reply told it.
struct FoundSensor {
    std::string port;
    LineSetting line;
    int protocol = 0;
    int address = 0;
    std::string model;
    bool autoOutput = false;
    int rate = 0;
};

// Keeps the order in which values were first given. Equality is plain: a port named once by its
// path and once by its short name stays two entries.
template <class T>
void AddOnce(std::vector<T>& values, T value) {
    if (std::find(values.begin(), values.end(), value) == values.end()) {
        values.push_back(value);
    }
}

// Tries each option that takes a value in turn, then the bare flags. `error` has to be empty on
// entry, because a non-empty one is read below as a failed Take. On failure `options` may be
// partly filled.
bool ParseScanOptions(const std::vector<std::string>& arguments, ScanOptions& options,
                      std::string& error) {
    OptionReader reader(arguments);
    while (!reader.Done()) {
        std::string value;
        if (reader.Take("--port", value, error)) {
            if (value.empty()) {
                return Fail(error, "--port needs a device");
            }
            AddOnce(options.ports, value);
        } else if (reader.Take("--baud", value, error)) {
            const auto baud = ParseBaud(value);
            if (!baud) {
                return Fail(error, "bad baud rate " + QuoteForMessage(value) +
                                       " (2400, 4800, 9600, 19200, 38400, 115200 or 230400)");
            }
            AddOnce(options.choices.bauds, *baud);
        } else if (reader.Take("--parity", value, error)) {
            const auto parity = ParseParity(value);
            if (!parity) {
                return Fail(error, "bad parity " + QuoteForMessage(value) + " (N, E or O)");
            }
            AddOnce(options.choices.parities, *parity);
        } else if (reader.Take("--protocol", value, error)) {
            const auto protocol = ParseProtocolName(value);
            if (!protocol) {
                return Fail(error, "unknown protocol " + QuoteForMessage(value) + " (" +
                                       kProtocolChoices + ")");
            }
            AddOnce(options.choices.protocols, *protocol);
        } else if (reader.Take("--address", value, error)) {
            std::pair<int, int> range;
            if (!ParseAddressRange(value, range)) {
                return Fail(error, "bad address " + QuoteForMessage(value) +
                                       " (an address 0 to 254, or a range such as 1-247)");
            }
            // Ranges are kept as given, without a check for overlap: 1-5 followed by 3 stays two
            // entries.
            options.choices.addressRanges.push_back(range);
        } else if (reader.Take("--retries", value, error)) {
            const auto retries = ParseWholeNumber(value, 0, 9);
            if (!retries) {
                return Fail(error, "bad retries " + QuoteForMessage(value) + " (0 to 9)");
            }
            options.choices.retries = static_cast<int>(*retries);
        } else if (reader.Take("--turnaround", value, error)) {
            const auto turnaround = ParseWholeNumber(value, 1, 10000);
            if (!turnaround) {
                return Fail(error, "bad turnaround " + QuoteForMessage(value) +
                                       " (milliseconds, 1 to 10000)");
            }
            options.choices.turnaround = milliseconds(*turnaround);
        } else if (!error.empty()) {
            // Take returns false both for an argument that is not its option and for its option
            // with a bad value; only `error` tells them apart. This test must come before Next(),
            // or the bad option would be handled as a plain argument.
            return false;
        } else {
            const std::string next = reader.Next();
            if (next == "--all") {
                options.all = true;
            } else if (next == "--json") {
                options.json = true;
            } else {
                return Fail(error, UnexpectedArgument(next));
            }
        }
    }
    return true;
}

// The model, as far as a reply tells it. Tazu_68 frames tell it by their length; Modbus
// replies only tell the group: 24 registers of values come from a "VT5300" or "VT5400",
// the short 24-bit layout from a "VT5100" or "VT5200".
std::optional<std::string> GuessModel(const FoundFrame& frame) {
    // An exception carries no measurement registers, so its length says nothing about the layout.
    if (frame.exception) {
        return std::nullopt;
    }
    // Both Modbus protocols share one table of reply lengths.
    const ReplyLength* reply = frame.protocolIndex == kTazu68
                                   ? FindReply(kTazu68Replies, frame.size)
                                   : FindReply(kModbusReplies, frame.size);
    if (reply == nullptr) {
        return std::nullopt;
    }
    return std::string(reply->modelGroup);
}

// Compares the address and only the family of the protocol, Modbus or not. A Modbus frame thus
// matches a probe made with Modbus03 as well as one made with Modbus04 at the same address.
bool SameSensor(const FoundFrame& frame, int protocol, int address) {
    const bool modbus = protocol != kTazu68;
    return (frame.protocolIndex != kTazu68) == modbus && frame.address == address;
}

std::string ModeText(const FoundSensor& sensor) {
    return sensor.autoOutput ? "Auto-output" : "Answer-output";
}

// The dash keeps the unused 0 of an Answer-output sensor from reading as a measured rate.
std::string RateText(const FoundSensor& sensor) {
    return sensor.autoOutput ? std::to_string(sensor.rate) + " Hz" : "-";
}

// The line of standard error that says a sensor was found, at once.
std::string FoundText(const FoundSensor& sensor) {
    return "velmora-cli scan: found on " + sensor.port + ": " + LineText(sensor.line) + ", " +
           kProtocolNames[sensor.protocol] + ", address " + std::to_string(sensor.address) + ", " +
           sensor.model + ", " + ModeText(sensor) +
           (sensor.autoOutput ? " at " + RateText(sensor) : "");
}

// The line settings of one port, as far as the scan got with them.
struct PortTally {
    // Settings (baud, parity) at which the port did open. As a set, it counts a setting once even
    // if several steps of the plan use it.
    std::set<std::pair<int, char>> tried;
    // Settings the port could not be set to, with the reason.
    std::vector<std::pair<LineSetting, std::string>> skipped;
};

// One port: the steps of the plan in order, each listening and then asking.
class PortScanner {
  public:
    // Keeps references to the options, the steps and the status line, so all three must outlive
    // the scanner. `plannedTotal` covers this port and those still to come, which makes the time
    // shown that of the whole scan.
    PortScanner(const ScanOptions& options, const std::vector<ScanStep>& steps, StatusLine& status,
                microseconds plannedTotal)
        : options_(options), steps_(steps), status_(status), plannedLeft_(plannedTotal) {}

    // False when the port could not be opened at all (failure() says why).
    bool Scan(const std::string& port, std::vector<FoundSensor>& found);
    // To be read after Scan returned false. It can also be set after a success, when the port
    // opened at first and failed at a later step.
    const std::string& failure() const { return failure_; }
    const PortTally& tally() const { return tally_; }

  private:
    // True when a sensor was found at this step.
    bool RunStep(const ScanStep& step, std::vector<FoundSensor>& found);
    void Found(const FoundSensor& sensor, std::vector<FoundSensor>& found);
    void SaySkipped();
    // Waits for any valid frame among the bytes received since the last clear.
    std::optional<FoundFrame> WaitForFrame(microseconds time,
                                           const std::function<bool(const FoundFrame&)>& match);
    // With `whole` the full reply time is allowed from the start; without it, the wait goes that
    // far only if some byte has arrived.
    std::optional<FoundFrame> Ask(const Probe& probe, int modelIndex, bool whole);
    // Fills `sensor` and marks it as known; on false it leaves both untouched.
    bool Characterize(const FoundFrame& frame, bool heardByItself, FoundSensor& sensor);
    int CountFrames(int protocol, int address);
    bool Known(int protocol, int address) const;
    void Progress(const std::string& doing);
    void Planned(microseconds time);

    const ScanOptions& options_;
    const std::vector<ScanStep>& steps_;
    StatusLine& status_;
    // Falls by the planned time of the work, not by the clock. The closer look at a sensor is not
    // booked, so the real scan may take longer than shown.
    microseconds plannedLeft_;
    SensorLine line_;
    std::string port_;
    std::string failure_;
    PortTally tally_;
    // The line setting is not part of the key, so a sensor found at one setting is not reported
    // again at another. Scan does not empty this set: each port needs its own scanner, or equal
    // addresses on the next port would be passed over.
    std::set<std::pair<bool, int>> known_;  // (Modbus, address) found on this port
};

// Reopens the line for each step. A setting the port refuses costs only that step, while any other
// failure to open ends the port. Sensors found before such a failure stay in `found`, and the
// result is still true if any setting had opened.
bool PortScanner::Scan(const std::string& port, std::vector<FoundSensor>& found) {
    port_ = port;
    for (const ScanStep& step : steps_) {
        if (!line_.Open(port, step.line)) {
            if (line_.openFailedAtSetting()) {
                // This setting only: a port that refuses even parity may take odd parity.
                const bool again =
                    std::any_of(tally_.skipped.begin(), tally_.skipped.end(),
                                [&](const auto& skipped) { return skipped.first == step.line; });
                // Several steps may share a setting, and a refused one is to be reported once
                // only.
                if (!again) {
                    tally_.skipped.emplace_back(step.line, line_.openFailure());
                }
                // The skipped step's time is taken off too, or the time left would stay too high
                // for the rest of the scan.
                Planned(StepTime(step, options_.choices));
                continue;
            }
            failure_ = line_.openFailure();
            // Nothing opened before, so the whole port counts as failed and the caller reports it.
            // After an earlier success the loss is only a message, and the results so far stand.
            if (tally_.tried.empty()) {
                return false;
            }
            status_.Message("velmora-cli scan: " + port + " cannot be opened any more at " +
                            LineText(step.line) + ": " + failure_);
            break;
        }
        tally_.tried.insert({step.line.baud, step.line.parity});
        // RunStep stands first so that it runs with --all as well. Without --all the first sensor
        // ends this port, but the caller still goes on to the next port.
        if (RunStep(step, found) && !options_.all) {
            break;
        }
    }
    line_.Close();
    // Given a plan with at least one step, nothing tried means that each step was refused at its
    // setting, so `skipped` has an entry for back(). If the reasons differ, the last one is given.
    if (tally_.tried.empty()) {
        // Refused at every setting: no serial line we can use.
        failure_ = tally_.skipped.back().second +
                   (tally_.skipped.size() == 1 ? " (at " + LineText(tally_.skipped[0].first) + ")"
                                               : " (at every line setting tried)");
        return false;
    }
    SaySkipped();
    return true;
}

// One line per reason: which settings the port refused.
void PortScanner::SaySkipped() {
    // A vector rather than a map, so that the messages come in the order in which the reasons
    // first turned up. Three settings refused for one reason give one message listing all three.
    std::vector<std::pair<std::string, std::string>> byReason;  // reason, settings
    for (const auto& [line, reason] : tally_.skipped) {
        auto same = std::find_if(byReason.begin(), byReason.end(),
                                 [&](const auto& entry) { return entry.first == reason; });
        if (same == byReason.end()) {
            byReason.emplace_back(reason, LineText(line));
        } else {
            same->second += ", " + LineText(line);
        }
    }
    for (const auto& [reason, settings] : byReason) {
        status_.Message("velmora-cli scan: " + port_ + " cannot be set to " + settings +
                        " (skipped): " + reason);
    }
}

void PortScanner::Progress(const std::string& doing) {
    // Rounded up to whole seconds: 2500000 microseconds become 3499999 / 1000000 = 3, and 0 is
    // shown only when nothing is left.
    const long left = static_cast<long>((plannedLeft_.count() + 999999) / 1000000);
    status_.Show("scan " + port_ + ": " + doing + ", about " + std::to_string(left) + " s left");
}

void PortScanner::Planned(microseconds time) {
    // Held at zero, so that booking more than was planned never shows a negative time.
    plannedLeft_ = std::max(microseconds(0), plannedLeft_ - time);
}

bool PortScanner::Known(int protocol, int address) const {
    return known_.count({protocol != kTazu68, address}) != 0;
}

// Searches all bytes received so far at each check, so a frame that arrives in pieces is found
// once its last byte is in. The first frame that `match` accepts wins. Old bytes count too, so the
// caller clears them first when only new frames matter.
std::optional<FoundFrame> PortScanner::WaitForFrame(
    microseconds time, const std::function<bool(const FoundFrame&)>& match) {
    std::optional<FoundFrame> result;
    const auto look = [&] {
        const auto& bytes = line_.received();
        for (const FoundFrame& frame : FindFrames(bytes.data(), bytes.size())) {
            if (match(frame)) {
                result = frame;
                return true;
            }
        }
        return false;
    };
    // Rounded up so that the wait is never shorter than asked: 1500 microseconds become 2499 and
    // so 2 ms, where a plain cast would give 1 ms.
    line_.WaitUntil(look, duration_cast<milliseconds>(time + microseconds(999)));
    return result;
}

// One read request; a reply is recognised by its first bytes, so the wait ends early when
// nothing has begun to arrive.
std::optional<FoundFrame> PortScanner::Ask(const Probe& probe, int modelIndex, bool whole) {
    const LineSetting line = line_.line();
    const milliseconds turnaround = options_.choices.turnaround;
    TxFrame request;
    BuildReadRequest(probe.protocol, modelIndex, probe.address, request);
    // Must come before the request is sent: bytes left from an earlier address could otherwise
    // pass as this one's reply.
    line_.ClearReceived();
    line_.link().receiveState = ReceiveState::Idle;
    // Taken before sending, so that the time for the request counts against the whole wait below.
    const Clock::time_point sent = Clock::now();
    line_.Send(request);
    // Frames of sensors found already (one sending by itself on the same bus) are not
    // the reply, which may come after them.
    const auto unknown = [this](const FoundFrame& frame) {
        // This lets through a frame from any sensor not yet known, not only the one asked. The
        // caller has to compare the address itself.
        return !Known(frame.protocolIndex, frame.address);
    };
    std::optional<FoundFrame> frame = WaitForFrame(
        whole ? ReplyWholeWait(line, turnaround) : ReplyStartWait(line, turnaround), unknown);
    // Something has begun to arrive, so the wait is extended to the time of a whole reply, less
    // what was already spent. If the whole wait is 50 ms and 35 ms have gone, 15 ms remain. A
    // silent address costs only the short wait, which matters as most of a scan is silence.
    if (!frame && !whole && !line_.received().empty()) {
        const microseconds spent = duration_cast<microseconds>(Clock::now() - sent);
        frame = WaitForFrame(std::max(microseconds(0), ReplyWholeWait(line, turnaround) - spent),
                             unknown);
    }
    return frame;
}

// Counts only complete frames of this sensor; those of others on the same bus are left out, so
// they do not raise its rate.
int PortScanner::CountFrames(int protocol, int address) {
    const auto& bytes = line_.received();
    int count = 0;
    for (const FoundFrame& frame : FindFrames(bytes.data(), bytes.size())) {
        count += SameSensor(frame, protocol, address) ? 1 : 0;
    }
    return count;
}

// What the sensor of `frame` is: the setting it was found at, whether it sends by itself
// (frames arriving while nothing is asked) and at what rate, and its model as far as the
// replies tell. False when a frame heard by itself was not followed by another (noise).
bool PortScanner::Characterize(const FoundFrame& frame, bool heardByItself, FoundSensor& sensor) {
    const int protocol = frame.protocolIndex;
    const int address = frame.address;
    Progress("found something at " + LineText(line_.line()) + ", looking closer");
    // Drops the frame that led here. Otherwise the wait below would find it again, and each sensor
    // would seem to send by itself.
    line_.ClearReceived();
    const bool sendsByItself = WaitForFrame(ListenTime(line_.line()), [&](const FoundFrame& f) {
                                   return SameSensor(f, protocol, address);
                               }).has_value();
    // A sensor that was asked may well stay silent now: it is then in Answer-output. Only a frame
    // heard unasked needs a second one to confirm it, so for asked sensors this function always
    // returns true.
    if (heardByItself && !sendsByItself) {
        return false;
    }
    sensor.port = port_;
    sensor.line = line_.line();
    sensor.protocol = protocol;
    sensor.address = address;
    sensor.autoOutput = sendsByItself;
    if (sendsByItself) {
        // Starts the count from nothing, so that frames from the wait above do not add to those of
        // the one-second window.
        line_.ClearReceived();
        line_.Pause(kRateWindow);
        sensor.rate = RateBand(CountFrames(protocol, address), 1024).rate;
    }
    std::optional<std::string> model = GuessModel(frame);
    if (!model && protocol != kTazu68) {
        // An exception to the 24-register read: ask as the short-layout models are asked.
        const auto basic = Ask({protocol, static_cast<uint8_t>(address)}, kVT5100, true);
        // Ask may return the frame of another sensor not yet known, whose length would give the
        // wrong model.
        if (basic && SameSensor(*basic, protocol, address)) {
            model = GuessModel(*basic);
        }
    }
    sensor.model = model.value_or("?");
    // Must stay after the Ask above, which ignores frames of known sensors: marked earlier, this
    // sensor's own reply would be dropped and its model would stay "?".
    known_.insert({protocol != kTazu68, address});
    return true;
}

void PortScanner::Found(const FoundSensor& sensor, std::vector<FoundSensor>& found) {
    found.push_back(sensor);
    status_.Message(FoundText(sensor));
}

// Without --all it returns true at the first sensor kept. With --all it goes through all probes
// and returns whether any sensor was kept. The line must already be open at the step's setting.
bool PortScanner::RunStep(const ScanStep& step, std::vector<FoundSensor>& found) {
    const std::string setting = LineText(step.line);
    const ScanChoices& choices = options_.choices;
    bool foundHere = false;
    // Keeps a sensor found; true when the step ends with it.
    const auto keep = [&](const FoundSensor& sensor) {
        Found(sensor, found);
        foundHere = true;
        return !options_.all;
    };
    if (step.listen) {
        Progress(setting + ", listening");
        line_.ClearReceived();
        // Sensors known from earlier steps are passed over, so one that keeps sending does not
        // hide a new one on the same bus.
        const auto heard = WaitForFrame(ListenTime(step.line), [&](const FoundFrame& frame) {
            return !Known(frame.protocolIndex, frame.address);
        });
        Planned(ListenTime(step.line));
        FoundSensor sensor;
        // The order matters: a frame that turns out to be noise must not reach `keep`. With --all
        // `keep` returns false, and the step goes on to its probes.
        if (heard && Characterize(*heard, true, sensor) && keep(sensor)) {
            return true;
        }
    } else {
        // A listening step has already spent time with the line open; this one has to wait before
        // its first request.
        line_.Pause(kOpenSettle);
        Planned(kOpenSettle);
    }
    for (const Probe& probe : step.probes) {
        // Booked at once for all attempts, so that an early answer leaves no planned time behind.
        // With 1 retry that is two short waits.
        Planned((1 + choices.retries) * ReplyStartWait(step.line, choices.turnaround));
        // A reply lost on a marginal line is asked for again before the scan moves on.
        for (int attempt = 0; attempt <= choices.retries; ++attempt) {
            // Checked before each attempt, not once per probe: the detour below may have found
            // this very sensor meanwhile. It also skips an address asked by Modbus04 when it was
            // already found by Modbus03.
            if (Known(probe.protocol, probe.address)) {
                break;
            }
            Progress(setting + ", " + kProtocolNames[probe.protocol] + " address " +
                     std::to_string(probe.address) +
                     (attempt > 0 ? ", again (" + std::to_string(attempt) + ")" : ""));
            // The 24-register read comes first. A Modbus sensor that answers it with an exception
            // is still found, and Characterize then asks in the short layout for its model.
            std::optional<FoundFrame> frame = Ask(probe, kVT5300, false);
            if (!frame) {
                continue;
            }
            if (!SameSensor(*frame, probe.protocol, probe.address)) {
                // A late reply to an earlier request, or a sensor sending by itself: ask the
                // sensor it names, with time for a whole reply, then this address again.
                const int protocol = frame->protocolIndex == kTazu68 ? kTazu68 : probe.protocol;
                frame = Ask({protocol, frame->address}, kVT5300, true);
                FoundSensor sensor;
                if (frame && Characterize(*frame, false, sensor) && keep(sensor)) {
                    return true;
                }
                // The detour uses up one attempt: with 1 retry, a stray frame at attempt 0 leaves
                // attempt 1 for this address; with 0 retries the scan moves on.
                continue;
            }
            FoundSensor sensor;
            if (Characterize(*frame, false, sensor) && keep(sensor)) {
                return true;
            }
            // Reached with --all only. The address has answered, so its remaining attempts are
            // dropped.
            break;
        }
    }
    return foundHere;
}

void PrintTable(const std::vector<FoundSensor>& found, std::FILE* out) {
    std::vector<std::vector<std::string>> rows = {
        {"PORT", "BAUD", "PARITY", "PROTOCOL", "ADDRESS", "MODEL", "MODE", "RATE"}};
    for (const FoundSensor& sensor : found) {
        rows.push_back({sensor.port, std::to_string(sensor.line.baud),
                        std::string(1, sensor.line.parity), kProtocolNames[sensor.protocol],
                        std::to_string(sensor.address), sensor.model, ModeText(sensor),
                        RateText(sensor)});
    }
    // The header is one of the rows, so a column is at least as wide as its title.
    std::vector<size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) {
                // Pads to the widest cell plus two blanks: with a longest port of 12 characters,
                // "PORT" gets 12 - 4 + 2 = 10. The last column gets none, so lines have no
                // trailing blanks.
                line += std::string(widths[i] - row[i].size() + 2, ' ');
            }
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
}

// A list with one object per line.
void PrintJson(const std::vector<FoundSensor>& found, std::FILE* out) {
    // With nothing found this gives "[]", still a valid list. An Answer-output sensor has rate 0
    // here, where the table shows a dash.
    std::string json = "[";
    for (size_t i = 0; i < found.size(); ++i) {
        const FoundSensor& sensor = found[i];
        const JsonObject object = {{"port", sensor.port},
                                   {"baud", sensor.line.baud},
                                   {"parity", std::string(1, sensor.line.parity)},
                                   {"protocol", kProtocolNames[sensor.protocol]},
                                   {"address", sensor.address},
                                   {"model", sensor.model},
                                   {"mode", ModeText(sensor)},
                                   {"rate", sensor.autoOutput ? sensor.rate : 0}};
        json += (i == 0 ? "\n  " : ",\n  ") + JsonText(object);
    }
    json += found.empty() ? "]\n" : "\n]\n";
    std::fputs(json.c_str(), out);
}

// Modbus sensors answer only at 1 to 247: said once when the scan asks outside it.
std::string ModbusRangeWarning(const ScanChoices& choices) {
    // No protocol given counts as Modbus, because the default protocols include it.
    const bool modbus =
        choices.protocols.empty() || std::any_of(choices.protocols.begin(), choices.protocols.end(),
                                                 [](int protocol) { return protocol != kTazu68; });
    // A set, so that overlapping ranges count an address once: 0-3 and 0 give one address outside.
    // The range 240-254 gives seven, 248 to 254. One address gets its own message, several a
    // count.
    std::set<int> outside;
    for (const auto& [first, last] : choices.addressRanges) {
        for (int address = first; address <= last; ++address) {
            if (!ModbusAddressWarning(address).empty()) {
                outside.insert(address);
            }
        }
    }
    if (!modbus || outside.empty()) {
        return {};
    }
    if (outside.size() == 1) {
        return ModbusAddressWarning(*outside.begin());
    }
    return std::to_string(outside.size()) +
           " of the addresses asked are outside Modbus's 1 to 247 (0 is the broadcast): a "
           "Modbus sensor does not answer there";
}

}  // namespace

// Returns the exit status. Results go to `out`, while progress, warnings and errors go to `err`,
// so the table or JSON can be redirected without them.
int RunScanCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    ScanOptions options;
    std::string error;
    if (!ParseScanOptions(arguments, options, error)) {
        std::fprintf(err, "velmora-cli scan: %s\nTry 'velmora-cli scan --help'.\n", error.c_str());
        return kExitBadArguments;
    }
    // Only a warning: the scan still asks these addresses, as the other protocol may use them.
    if (const std::string warning = ModbusRangeWarning(options.choices); !warning.empty()) {
        std::fprintf(err, "velmora-cli scan: warning: %s\n", warning.c_str());
    }
    std::vector<std::string> ports = options.ports;
    if (ports.empty()) {
        ports = WindowPorts(WindowSettingsPath());
        if (ports.empty()) {
            std::fprintf(err, "velmora-cli scan: no serial port found; name one with --port\n");
            return kExitPortFailed;
        }
    }
    const std::vector<ScanStep> steps = PlanScan(options.choices);
    microseconds perPort(0);
    for (const ScanStep& step : steps) {
        perPort += StepTime(step, options.choices);
    }

    StatusLine status(err);
    std::vector<FoundSensor> found;
    int opened = 0;
    std::set<std::pair<int, char>> tried;
    std::set<std::pair<int, char>> skipped;
    microseconds plannedLeft = perPort * static_cast<long>(ports.size());
    for (const std::string& port : ports) {
        // A new scanner for each port, so that sensors known on one do not hide those with the
        // same address on the next.
        PortScanner scanner(options, steps, status, plannedLeft);
        if (scanner.Scan(port, found)) {
            ++opened;
            // Merged over the ports: a setting opened on two of them counts once in the final
            // message.
            tried.insert(scanner.tally().tried.begin(), scanner.tally().tried.end());
            for (const auto& [line, reason] : scanner.tally().skipped) {
                skipped.insert({line.baud, line.parity});
            }
        } else {
            status.Message("velmora-cli scan: cannot open " + port + ": " + scanner.failure());
        }
        // Takes off the port's full plan even if it ended early at a first sensor. Three ports of
        // 100 s thus start at 300, 200 and 100 s left.
        plannedLeft = std::max(microseconds(0), plannedLeft - perPort);
    }
    // Removes the progress line before results are printed, as both streams may share one
    // terminal.
    status.Clear();

    if (options.json) {
        // Printed even when empty, so that a program reading it always gets a list; an empty table
        // is left out.
        PrintJson(found, out);
    } else if (!found.empty()) {
        PrintTable(found, out);
    }
    // Flushed before the messages below, so that the output stands ahead of them when both streams
    // go to one place.
    std::fflush(out);
    if (!found.empty()) {
        return kExitDone;
    }
    if (opened == 0) {
        std::fprintf(err, "velmora-cli scan: no port could be opened\n");
        return kExitPortFailed;
    }
    // Only the settings really tried count; those no port could be set to are named apart.
    size_t neverTried = 0;
    for (const auto& setting : skipped) {
        // A setting one port refused but another accepted was tried, so it is not counted here.
        neverTried += tried.count(setting) == 0 ? 1 : 0;
    }
    const std::string skippedText =
        neverTried == 0 ? "" : "; " + std::to_string(neverTried) + " could not be set";
    std::fprintf(err, "velmora-cli scan: no sensor found (%zu line settings on %d port%s%s)\n",
                 tried.size(), opened, opened == 1 ? "" : "s", skippedText.c_str());
    return kExitNoAnswer;
}

}  // namespace velmora
