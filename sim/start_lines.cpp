/*
 * Builds the first lines of the event log from the finished options. One sensor gives a single
 * line with all its fields; a bus gives a line for the shared settings and then one per sensor.
 * OptionalFields and TimingFields start each field with a space, so their results are appended
 * without a separator, even when there is nothing to add.
 */
#include "start_lines.h"

#include <cstdio>

#include "protocol/sensor_types.h"

namespace velmora::sim {
namespace {

std::string SignalText(const std::array<AxisSignal, 3>& axes) {
    static constexpr char kAxes[] = "xyz";
    std::string text;
    for (int i = 0; i < 3; ++i) {
        // The std::string around the separator makes the plus signs join text instead of moving a
        // pointer. The default signal reads `x=12.5:1,y=25:0.5,z=50:0.25`.
        text += std::string(i > 0 ? "," : "") + kAxes[i] + "=" + FormatNumber(axes[i].frequency) +
                ":" + FormatNumber(axes[i].amplitude);
    }
    return text;
}

// The fields a sensor has only when it was told so.
std::string OptionalFields(const SensorSetup& setup) {
    std::string text;
    if (setup.settings.forcedLayout) {
        text += " layout=" + std::string(LayoutName(*setup.settings.forcedLayout));
    }
    if (setup.settings.ignoreConfig) {
        text += " ignore-config";
    }
    if (setup.drift.active()) {
        text += " drift=" + FormatNumber(setup.drift.period) + ":" + FormatNumber(setup.drift.low) +
                ":" + FormatNumber(setup.drift.high);
    }
    // All windows share one field: 2 to 5 and 8 to 9 seconds give ` silent=2-5,8-9`.
    for (size_t i = 0; i < setup.silent.size(); ++i) {
        text += std::string(i == 0 ? " silent=" : ",") + FormatNumber(setup.silent[i].from) + "-" +
                FormatNumber(setup.silent[i].to);
    }
    return text;
}

// The turnaround is counted in microseconds and divided as a double to keep the fraction, so 2500
// is written as 2.5 ms.
std::string TimingFields(const LineTiming& timing) {
    return std::string(" line-time=") + (timing.real ? "real" : "none") +
           " turnaround=" + FormatNumber(static_cast<double>(timing.turnaround.count()) / 1000);
}

}  // namespace

std::string FormatNumber(double value) {
    char text[32];
    // This format keeps six significant digits and drops trailing zeros: 50.0 reads `50` and
    // 1234567 reads `1.23457e+06`. The buffer has room for the longest such result.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::vector<std::string> StartLines(const SimOptions& options, uint64_t seed,
                                    const std::string& device) {
    const std::string where = " device=" + device + " link=" + options.link;
    // The bus must not be empty. The first sensor's baud rate and parity are written for the whole
    // line.
    const LineSetting& line = options.bus.front().settings.line;
    const std::string lineFields = " baud=" + std::to_string(line.baud) + " parity=" + line.parity +
                                   " seed=" + std::to_string(seed);
    if (options.bus.size() == 1) {
        const SensorSetup& setup = options.bus.front();
        const SensorSettings& sensor = setup.settings;
        std::string start = std::string("start protocol=") + kProtocolNames[sensor.protocolIndex] +
                            " model=" + kModelCodes[sensor.modelIndex] +
                            " address=" + std::to_string(sensor.address) +
                            " rate=" + FormatNumber(sensor.outputRate) + lineFields +
                            OptionalFields(setup);
        // A single sensor with no line time and no turnaround leaves these fields out; a bus
        // writes them in every case.
        if (options.timing.real || options.timing.turnaround.count() > 0) {
            start += TimingFields(options.timing);
        }
        return {start + where};
    }
    std::vector<std::string> lines{"start sensors=" + std::to_string(options.bus.size()) +
                                   lineFields + TimingFields(options.timing) + where};
    for (const SensorSetup& setup : options.bus) {
        const SensorSettings& sensor = setup.settings;
        lines.push_back("[" + std::to_string(sensor.address) +
                        "] sensor protocol=" + kProtocolNames[sensor.protocolIndex] +
                        " model=" + kModelCodes[sensor.modelIndex] +
                        " rate=" + FormatNumber(sensor.outputRate) +
                        " signal=" + SignalText(setup.signal) + OptionalFields(setup));
    }
    return lines;
}

}  // namespace velmora::sim
