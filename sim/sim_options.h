#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bus_line.h"
#include "fault_injector.h"
#include "sensor_setup.h"
#include "sensor_state.h"
#include "signal_model.h"

namespace velmora::sim {

// Everything the command line sets.
struct SimOptions {
    std::string link;
    // What every sensor starts from before its own settings (the one sensor without a bus).
    SensorSettings sensor;
    std::array<AxisSignal, 3> signal{{{12.5, 1.0}, {25.0, 0.5}, {50.0, 0.25}}};
    FaultOptions faults;
    AmplitudeDrift drift;
    bool seedGiven = false;
    double duration = 0;  // seconds; 0 runs until SIGINT or SIGTERM
    std::string logPath;  // empty: standard output
    // The sensors on the line in order of address, at least one. Each has its own fault
    // generator, seeded with the seed plus its place in this list.
    std::vector<SensorSetup> bus;
    LineTiming timing;
};

// The result of reading the command line: the options, or a message for stderr.
struct ParsedOptions {
    std::optional<SimOptions> options;
    std::string error;     // set when the command line is wrong (exit code 2)
    bool help = false;     // --help: print the usage and stop
    bool version = false;  // --version: print the version and stop
};

ParsedOptions ParseSimOptions(const std::vector<std::string>& arguments);
const char* SimUsage();

}  // namespace velmora::sim
