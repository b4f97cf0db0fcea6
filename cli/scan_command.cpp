#include "scan_command.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>

#include "cli_options.h"
#include "exit_codes.h"
#include "json_text.h"
#include "message_text.h"
#include "port_list.h"
#include "protocol/frame_search.h"
#include "protocol/rate_meter.h"
#include "protocol/reply_layouts.h"
#include "protocol/sensor_commands.h"
#include "protocol/sensor_types.h"
#include "scan_plan.h"
#include "sensor_line.h"
#include "sensor_options.h"
#include "status_line.h"

namespace velmora {

std::string ScanUsage() {
    return "Usage: velmora-cli scan [OPTION]...\n"
           "Find sensors on serial ports: listen at each line setting for a sensor that sends by\n"
           "itself, then ask for a measurement at each address, the common settings first.\n"
           "\n"
           "Every option but --all, --json and --turnaround may be given more than once.\n"
           "  --port P            a serial device (default: every port the window lists)\n"
           "  --baud B            a baud rate (default: all, 2400 to 230400)\n"
           "  --parity N|E|O      a parity (default: N, E and O)\n"
           "  --protocol X        Tazu_68, Modbus03 or Modbus04 (default: Modbus03 and Tazu_68)\n"
           "  --address A|A-B     an address or a range, 1 to 255 (default: 1-16)\n"
           "  --all               go on after the first sensor of a port (several on one bus)\n"
           "  --json              print what was found as JSON instead of a table\n"
           "  --turnaround MS     how long a sensor may take to begin its reply (default 30)\n"
           "  --help              show this help and exit\n"
           "\n"
           "Progress is shown on standard error when it is a terminal.\n"
           "Exit status: 0 a sensor was found, 2 bad arguments, 3 nothing found,\n"
           "4 no port could be opened.\n";
}

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr milliseconds kRateWindow{1000};

struct ScanOptions {
    std::vector<std::string> ports;
    ScanChoices choices;
    bool all = false;
    bool json = false;
};

struct FoundSensor {
    std::string port;
    LineSetting line;
    int protocol = 0;
    int address = 0;
    std::string model;
    bool autoOutput = false;
    int rate = 0;
};

template <class T>
void AddOnce(std::vector<T>& values, T value) {
    if (std::find(values.begin(), values.end(), value) == values.end()) {
        values.push_back(value);
    }
}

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
            const int protocol = IndexOf(kProtocolNames, value);
            if (protocol < 0) {
                return Fail(error, "unknown protocol " + QuoteForMessage(value) +
                                       " (Tazu_68, Modbus03 or Modbus04)");
            }
            AddOnce(options.choices.protocols, protocol);
        } else if (reader.Take("--address", value, error)) {
            std::pair<int, int> range;
            if (!ParseAddressRange(value, range)) {
                return Fail(error, "bad address " + QuoteForMessage(value) +
                                       " (an address 1 to 255, or a range such as 1-247)");
            }
            options.choices.addressRanges.push_back(range);
        } else if (reader.Take("--turnaround", value, error)) {
            const auto turnaround = ParseWholeNumber(value, 1, 10000);
            if (!turnaround) {
                return Fail(error, "bad turnaround " + QuoteForMessage(value) +
                                       " (milliseconds, 1 to 10000)");
            }
            options.choices.turnaround = milliseconds(*turnaround);
        } else if (!error.empty()) {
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
    if (frame.exception) {
        return std::nullopt;
    }
    const ReplyLength* reply = frame.protocolIndex == kTazu68
                                   ? FindReply(kTazu68Replies, frame.size)
                                   : FindReply(kModbusReplies, frame.size);
    if (reply == nullptr) {
        return std::nullopt;
    }
    return std::string(reply->modelGroup);
}

bool SameSensor(const FoundFrame& frame, int protocol, int address) {
    const bool modbus = protocol != kTazu68;
    return (frame.protocolIndex != kTazu68) == modbus && frame.address == address;
}

// One port: the steps of the plan in order, each listening and then asking.
class PortScanner {
  public:
    PortScanner(const ScanOptions& options, const std::vector<ScanStep>& steps, StatusLine& status,
                microseconds plannedTotal)
        : options_(options), steps_(steps), status_(status), plannedLeft_(plannedTotal) {}

    // False when the port could not be opened at all (failure() says why).
    bool Scan(const std::string& port, std::vector<FoundSensor>& found);
    const std::string& failure() const { return failure_; }
    microseconds plannedLeft() const { return plannedLeft_; }

  private:
    bool RunStep(const ScanStep& step, std::vector<FoundSensor>& found);
    // Waits for any valid frame among the bytes received since the last clear.
    std::optional<FoundFrame> WaitForFrame(microseconds time,
                                           const std::function<bool(const FoundFrame&)>& match);
    std::optional<FoundFrame> Ask(const Probe& probe, int modelIndex, bool whole);
    bool Characterize(const FoundFrame& frame, bool heardByItself, FoundSensor& sensor);
    int CountFrames(int protocol, int address);
    bool Known(int protocol, int address) const;
    void Progress(const std::string& doing);
    void Planned(microseconds time);

    const ScanOptions& options_;
    const std::vector<ScanStep>& steps_;
    StatusLine& status_;
    microseconds plannedLeft_;
    SensorLine line_;
    std::string port_;
    std::string failure_;
    std::set<std::pair<bool, int>> known_;  // (Modbus, address) found on this port
};

bool PortScanner::Scan(const std::string& port, std::vector<FoundSensor>& found) {
    port_ = port;
    bool opened = false;
    for (const ScanStep& step : steps_) {
        if (!line_.Open(port, step.line)) {
            failure_ = line_.openFailure();
            if (!opened) {
                return false;
            }
            status_.Message("velmora-cli scan: " + port + " cannot be opened any more at " +
                            LineText(step.line) + ": " + failure_);
            return true;
        }
        opened = true;
        if (RunStep(step, found) && !options_.all) {
            break;
        }
    }
    line_.Close();
    return true;
}

void PortScanner::Progress(const std::string& doing) {
    const long left = static_cast<long>((plannedLeft_.count() + 999999) / 1000000);
    status_.Show("scan " + port_ + ": " + doing + ", about " + std::to_string(left) + " s left");
}

void PortScanner::Planned(microseconds time) {
    plannedLeft_ = std::max(microseconds(0), plannedLeft_ - time);
}

bool PortScanner::Known(int protocol, int address) const {
    return known_.count({protocol != kTazu68, address}) != 0;
}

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
    line_.ClearReceived();
    line_.link().receiveState = ReceiveState::Idle;
    const Clock::time_point sent = Clock::now();
    line_.Send(request);
    const auto any = [](const FoundFrame&) { return true; };
    std::optional<FoundFrame> frame = WaitForFrame(
        whole ? ReplyWholeWait(line, turnaround) : ReplyStartWait(line, turnaround), any);
    if (!frame && !whole && !line_.received().empty()) {
        const microseconds spent = duration_cast<microseconds>(Clock::now() - sent);
        frame = WaitForFrame(ReplyWholeWait(line, turnaround) - spent, any);
    }
    return frame;
}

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
    line_.ClearReceived();
    const bool sendsByItself = WaitForFrame(ListenTime(line_.line()), [&](const FoundFrame& f) {
                                   return SameSensor(f, protocol, address);
                               }).has_value();
    if (heardByItself && !sendsByItself) {
        return false;
    }
    sensor.port = port_;
    sensor.line = line_.line();
    sensor.protocol = protocol;
    sensor.address = address;
    sensor.autoOutput = sendsByItself;
    if (sendsByItself) {
        line_.ClearReceived();
        line_.Pause(kRateWindow);
        sensor.rate = RateBand(CountFrames(protocol, address), 1024).rate;
    }
    std::optional<std::string> model = GuessModel(frame);
    if (!model && protocol != kTazu68) {
        // An exception to the 24-register read: ask as the short-layout models are asked.
        const auto basic = Ask({protocol, static_cast<uint8_t>(address)}, kVT5100, true);
        if (basic && SameSensor(*basic, protocol, address)) {
            model = GuessModel(*basic);
        }
    }
    sensor.model = model.value_or("?");
    known_.insert({protocol != kTazu68, address});
    return true;
}

// True when a sensor was found at this step.
bool PortScanner::RunStep(const ScanStep& step, std::vector<FoundSensor>& found) {
    const std::string setting = LineText(step.line);
    const milliseconds turnaround = options_.choices.turnaround;
    bool foundHere = false;
    if (step.listen) {
        Progress(setting + ", listening");
        line_.ClearReceived();
        const auto heard = WaitForFrame(ListenTime(step.line), [&](const FoundFrame& frame) {
            return !Known(frame.protocolIndex, frame.address);
        });
        Planned(ListenTime(step.line));
        FoundSensor sensor;
        if (heard && Characterize(*heard, true, sensor)) {
            found.push_back(sensor);
            if (!options_.all) {
                return true;
            }
            foundHere = true;
        }
    } else {
        line_.Pause(kOpenSettle);
        Planned(kOpenSettle);
    }
    for (const Probe& probe : step.probes) {
        Planned(ReplyStartWait(step.line, turnaround));
        if (Known(probe.protocol, probe.address)) {
            continue;
        }
        Progress(setting + ", " + kProtocolNames[probe.protocol] + " address " +
                 std::to_string(probe.address));
        std::optional<FoundFrame> frame = Ask(probe, kVT5300, false);
        if (!frame) {
            continue;
        }
        if (!SameSensor(*frame, probe.protocol, probe.address)) {
            // A late reply to an earlier request, or a sensor sending by itself: ask the
            // sensor it names once more, with time for a whole reply.
            if (Known(frame->protocolIndex, frame->address)) {
                continue;
            }
            const int protocol = frame->protocolIndex == kTazu68 ? kTazu68 : probe.protocol;
            frame = Ask({protocol, frame->address}, kVT5300, true);
            if (!frame || Known(frame->protocolIndex, frame->address)) {
                continue;
            }
        }
        FoundSensor sensor;
        if (Characterize(*frame, false, sensor)) {
            found.push_back(sensor);
            if (!options_.all) {
                return true;
            }
            foundHere = true;
        }
    }
    return foundHere;
}

std::string ModeText(const FoundSensor& sensor) {
    return sensor.autoOutput ? "Auto-output" : "Answer-output";
}

std::string RateText(const FoundSensor& sensor) {
    return sensor.autoOutput ? std::to_string(sensor.rate) + " Hz" : "-";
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
                line += std::string(widths[i] - row[i].size() + 2, ' ');
            }
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
}

void PrintJson(const std::vector<FoundSensor>& found, std::FILE* out) {
    std::string json = "[";
    for (size_t i = 0; i < found.size(); ++i) {
        const FoundSensor& sensor = found[i];
        json += i == 0 ? "\n" : ",\n";
        json += "  {\"port\": " + JsonString(sensor.port) +
                ", \"baud\": " + std::to_string(sensor.line.baud) +
                ", \"parity\": " + JsonString(std::string(1, sensor.line.parity)) +
                ", \"protocol\": " + JsonString(kProtocolNames[sensor.protocol]) +
                ", \"address\": " + std::to_string(sensor.address) +
                ", \"model\": " + JsonString(sensor.model) +
                ", \"mode\": " + JsonString(ModeText(sensor)) +
                ", \"rate\": " + std::to_string(sensor.autoOutput ? sensor.rate : 0) + "}";
    }
    json += found.empty() ? "]\n" : "\n]\n";
    std::fputs(json.c_str(), out);
}

}  // namespace

int RunScanCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    ScanOptions options;
    std::string error;
    if (!ParseScanOptions(arguments, options, error)) {
        std::fprintf(err, "velmora-cli scan: %s\nTry 'velmora-cli scan --help'.\n", error.c_str());
        return kExitBadArguments;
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
        perPort += StepTime(step, options.choices.turnaround);
    }

    StatusLine status(err);
    std::vector<FoundSensor> found;
    int opened = 0;
    microseconds plannedLeft = perPort * static_cast<long>(ports.size());
    for (const std::string& port : ports) {
        PortScanner scanner(options, steps, status, plannedLeft);
        if (scanner.Scan(port, found)) {
            ++opened;
        } else {
            status.Message("velmora-cli scan: cannot open " + port + ": " + scanner.failure());
        }
        plannedLeft = std::max(microseconds(0), plannedLeft - perPort);
    }
    status.Clear();

    if (options.json) {
        PrintJson(found, out);
    } else if (!found.empty()) {
        PrintTable(found, out);
    }
    std::fflush(out);
    if (!found.empty()) {
        return kExitDone;
    }
    if (opened == 0) {
        std::fprintf(err, "velmora-cli scan: no port could be opened\n");
        return kExitPortFailed;
    }
    std::set<std::pair<int, char>> settings;
    for (const ScanStep& step : steps) {
        settings.insert({step.line.baud, step.line.parity});
    }
    std::fprintf(err, "velmora-cli scan: no sensor found (%zu line settings on %d port%s)\n",
                 settings.size(), opened, opened == 1 ? "" : "s");
    return kExitNoAnswer;
}

}  // namespace velmora
