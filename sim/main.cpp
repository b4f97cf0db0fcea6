// velmora-sim: a virtual vibration sensor on a pseudo-terminal.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <random>

#include "device_link.h"
#include "event_log.h"
#include "protocol/sensor_types.h"
#include "pty_device.h"
#include "sim_loop.h"
#include "sim_options.h"
#include "velmora_version.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) {
    stopSignal = signal;
}

std::string StartLine(const velmora::sim::SimOptions& options, const std::string& device) {
    using namespace velmora;
    const sim::SensorSettings& sensor = options.sensor;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", sensor.outputRate);
    std::string line =
        std::string("start protocol=") + kProtocolNames[sensor.protocolIndex] +
        " model=" + kModelCodes[sensor.modelIndex] + " address=" + std::to_string(sensor.address) +
        " rate=" + rate + " baud=" + std::to_string(sensor.line.baud) +
        " parity=" + sensor.line.parity + " seed=" + std::to_string(options.faults.seed);
    if (sensor.forcedLayout) {
        line += " layout=" + std::string(sim::LayoutName(*sensor.forcedLayout));
    }
    if (sensor.ignoreConfig) {
        line += " ignore-config";
    }
    return line + " device=" + device + " link=" + options.link;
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
    log.Line(StartLine(options, device.devicePath()));
    log.Flush();

    SimLoop loop(options, device, log);
    const char* reason = loop.Run(stopSignal, waitMask);
    link.Remove();
    log.Line(std::string("stop ") + reason);
    log.Flush();
    return 0;
}
