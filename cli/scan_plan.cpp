/*
 * Works out the order and the timing of a scan and opens no port itself. PlanScan turns the
 * caller's choices into a list of steps: a short pass over the common settings, then the full grid
 * of baud rates and parities, less what the short pass has covered. The wait functions give time
 * budgets for one line setting, and StepTime adds them up to forecast a step.
 */
#include "scan_plan.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "protocol/sensor_types.h"
#include "sensor_choices.h"

namespace velmora {
namespace {

// The baud rates in the order they are tried: the common ones first.
constexpr int kBaudOrder[] = {9600, 19200, 38400, 115200, 4800, 2400, 230400};
constexpr int kCommonBauds[] = {9600, 19200, 115200};
constexpr size_t kLongestFrame = 61;  // a Tazu_68 frame with L = 60
constexpr size_t kRequestLength = 8;
constexpr size_t kReplyStart = 3;
constexpr milliseconds kSlowestOutputPeriod{200};
constexpr milliseconds kListenMargin{30};

bool IsCommonBaud(int baud) {
    return std::find(std::begin(kCommonBauds), std::end(kCommonBauds), baud) !=
           std::end(kCommonBauds);
}

template <class T>
bool Contains(const std::vector<T>& values, T value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

microseconds ListenTime(LineSetting line) {
    return kSlowestOutputPeriod + LineTime(kLongestFrame, line) + kListenMargin;
}

microseconds ReplyStartWait(LineSetting line, milliseconds turnaround) {
    return LineTime(kRequestLength, line) + turnaround + LineTime(kReplyStart, line);
}

microseconds ReplyWholeWait(LineSetting line, milliseconds turnaround) {
    return LineTime(kRequestLength, line) + turnaround + LineTime(kLongestFrame, line) +
           kListenMargin;
}

microseconds StepTime(const ScanStep& step, const ScanChoices& choices) {
    const microseconds time = step.listen ? ListenTime(step.line) : microseconds(kOpenSettle);
    // With 2 probes and 1 retry this is 2 * (1 + 1) = 4 requests, each given up after
    // ReplyStartWait. The time for a whole reply is left out because the forecast assumes silence.
    const long requests = static_cast<long>(step.probes.size()) * (1 + choices.retries);
    return time + requests * ReplyStartWait(step.line, choices.turnaround);
}

std::vector<ScanStep> PlanScan(const ScanChoices& choices) {
    std::vector<int> bauds;
    for (const int baud : kBaudOrder) {
        // Walking kBaudOrder instead of the caller's list fixes the order and removes duplicates:
        // {115200, 9600, 9600} becomes 9600, 115200. A rate that is not in kBaudOrder is ignored.
        if (choices.bauds.empty() || Contains(choices.bauds, baud)) {
            bauds.push_back(baud);
        }
    }
    std::vector<char> parities;
    for (const char parity : kParityLetters) {
        if (choices.parities.empty() || Contains(choices.parities, parity)) {
            parities.push_back(parity);
        }
    }
    const std::vector<int> protocols =
        choices.protocols.empty() ? std::vector<int>{kModbus03, kTazu68} : choices.protocols;
    std::vector<int> addresses;
    const auto ranges = choices.addressRanges.empty() ? std::vector<std::pair<int, int>>{{1, 16}}
                                                      : choices.addressRanges;
    for (const auto& [first, last] : ranges) {
        for (int address = first; address <= last; ++address) {
            // Overlapping ranges must not ask an address twice: 1-3 and 2-5 give 1, 2, 3, 4, 5. A
            // range whose first is above its last adds nothing.
            if (!Contains(addresses, address)) {
                addresses.push_back(address);
            }
        }
    }
    std::sort(addresses.begin(), addresses.end());

    std::vector<ScanStep> steps;
    // Address 1 at the common settings.
    const bool quick = Contains(parities, 'N') && Contains(addresses, 1);
    if (quick) {
        for (const int baud : kCommonBauds) {
            if (Contains(bauds, baud)) {
                ScanStep step{{baud, 'N'}, true, {}};
                for (const int protocol : protocols) {
                    step.probes.push_back({protocol, 1});
                }
                steps.push_back(step);
            }
        }
    }
    for (const int baud : bauds) {
        for (const char parity : parities) {
            // Listened to and asked for address 1 already.
            const bool done = quick && parity == 'N' && IsCommonBaud(baud);
            // With the default choices, 9600 N has 15 addresses left for 2 protocols, so 30 probes
            // and no listening, while 4800 N listens and has all 32.
            ScanStep step{{baud, parity}, !done, {}};
            for (const int address : addresses) {
                if (done && address == 1) {
                    continue;
                }
                for (const int protocol : protocols) {
                    step.probes.push_back({protocol, static_cast<uint8_t>(address)});
                }
            }
            // When address 1 is the only one chosen, a common setting has nothing left to do after
            // the short pass, and its empty step is dropped.
            if (step.listen || !step.probes.empty()) {
                steps.push_back(step);
            }
        }
    }
    return steps;
}

// "5" fills both ends and gives {5, 5}, "5-9" gives {5, 9}, and "9-5" is refused. A failed parse
// may already have written to `range`, so use it only when the result is true.
bool ParseAddressRange(const std::string& text, std::pair<int, int>& range) {
    const auto number = [](const std::string& part, int& value) {
        const auto address = ParseBusAddress(part);
        value = address.value_or(0);
        return address.has_value();
    };
    const auto dash = text.find('-');
    if (dash == std::string::npos) {
        return number(text, range.first) && number(text, range.second);
    }
    return number(text.substr(0, dash), range.first) &&
           number(text.substr(dash + 1), range.second) && range.first <= range.second;
}

}  // namespace velmora
