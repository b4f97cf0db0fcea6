// velmora-sim: a virtual vibration sensor, or a bus of them, on a pseudo-terminal.
#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "device_link.h"
#include "event_log.h"
#include "pty_device.h"
#include "sim_loop.h"
#include "sim_options.h"
#include "start_lines.h"
#include "velmora_version.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) {
    stopSignal = signal;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora::sim;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    ParsedOptions parsed = ParseSimOptions(arguments);
    if (parsed.help) {
        std::fputs(SimUsage(), stdout);
        return 0;
    }
    if (parsed.version) {
        std::puts("velmora-sim " VELMORA_VERSION);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "velmora-sim: %s (see velmora-sim --help)\n", parsed.error.c_str());
        return 2;
    }
    SimOptions& options = *parsed.options;
    if (!options.seedGiven) {
        options.faults.seed = std::random_device{}();
    }

    // SIGINT and SIGTERM are only let through while the loop waits, so a stop request
    // is never lost between a check and the wait.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigset_t waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);

    std::string error;
    EventLog log;
    if (!log.Open(options.logPath, error)) {
        std::fprintf(stderr, "velmora-sim: %s\n", error.c_str());
        return 1;
    }
    PtyDevice device;
    if (!device.Open(options.sensor.line, error)) {
        std::fprintf(stderr, "velmora-sim: %s\n", error.c_str());
        return 1;
    }
    DeviceLink link;
    if (!link.Create(device.devicePath(), options.link, error)) {
        std::fprintf(stderr, "velmora-sim: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& line : StartLines(options, options.faults.seed, device.devicePath())) {
        log.Line(line);
    }
    log.Flush();

    // Frames are due at exact moments on a timed line: wake up for them without the
    // kernel's default slack of 50 µs.
    prctl(PR_SET_TIMERSLACK, 1UL);
    SimLoop loop(options, options.faults.seed, device, log);
    const char* reason = loop.Run(stopSignal, waitMask);
    link.Remove();
    log.Line(std::string("stop ") + reason);
    log.Flush();
    return 0;
}
