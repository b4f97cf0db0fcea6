#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sensor_line.h"

namespace velmora {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// What a scan tries; empty lists mean the defaults.
struct ScanChoices {
    std::vector<int> bauds;                          // every baud rate of the lists
    std::vector<char> parities;                      // N, E, O
    std::vector<int> protocols;                      // Modbus03 and Tazu_68
    std::vector<std::pair<int, int>> addressRanges;  // 1 to 16
    milliseconds turnaround{30};                     // a sensor's time to begin its reply
    int retries = 1;  // requests again to an address that gave no valid reply
};

// One read request of the scan.
struct Probe {
    int protocol = 0;
    uint8_t address = 0;
};

// One visit of a line setting: listen for a sensor in Auto-output (when not done at this
// setting before), then ask with each probe in turn.
struct ScanStep {
    LineSetting line;
    bool listen = false;
    std::vector<Probe> probes;
};

// The order of a scan: first address 1 at the common settings 9600 N, 19200 N and
// 115200 N, then every setting, the common baud rates first, N before E before O.
std::vector<ScanStep> PlanScan(const ScanChoices& choices);

// How long to listen for a sensor that sends by itself: the slowest output (5 Hz) gives a
// frame every 200 ms, and the longest frame (61 bytes) must arrive whole.
microseconds ListenTime(LineSetting line);
// How long to wait for the first bytes of a reply: the request on the line, the
// sensor's turnaround and three bytes of reply.
microseconds ReplyStartWait(LineSetting line, milliseconds turnaround);
// How long a reply that has begun may take to complete.
microseconds ReplyWholeWait(LineSetting line, milliseconds turnaround);
// A pause after (re)opening the port, for the other side to notice it.
inline constexpr milliseconds kOpenSettle{30};
// The planned time of a step (without anything found: every request asked again).
microseconds StepTime(const ScanStep& step, const ScanChoices& choices);

// Address ranges "A" or "A-B" (0 to 254).
bool ParseAddressRange(const std::string& text, std::pair<int, int>& range);

}  // namespace velmora
