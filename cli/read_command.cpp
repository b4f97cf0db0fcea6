/*
 * Takes one measurement from a sensor and prints it. The arguments become options, the port is
 * opened with the sensor's settings, and the line is asked until a valid reply comes or the time
 * is up. The texts of the measurement then go to the given output as a table, CSV or JSON.
 * Messages go to the error stream, so the output holds nothing but values. A failure ends the
 * command at once with its own exit code.
 */
#include "read_command.h"

#include <string>

#include "exit_codes.h"
#include "measurement_request.h"
#include "message_text.h"
#include "protocol/sensor_types.h"
#include "sensor_line.h"
#include "sensor_options.h"
#include "value_output.h"

namespace velmora {

// The defaults and formats are written out by hand here; a change in ReadOptions or in its parser
// needs the same change in this text.
std::string ReadUsage() {
    return std::string(
               "Usage: velmora-cli read --port P --protocol X --model M [OPTION]...\n"
               "Read one measurement: ask the sensor and wait for its reply; a sensor in\n"
               "Auto-output gives its next frame. The values are the texts the window shows\n"
               "and records.\n"
               "\n") +
           kSensorOptionsHelp +
           "  --format table|csv|json   how to print the values (default table)\n"
           "  --timeout MS        how long to wait for a valid reply, asking again every\n"
           "                      300 ms (default 1000)\n"
           "  --help              show this help and exit\n"
           "\n"
           "Exit status: 0 done, 2 bad arguments, 3 no valid reply in time,\n"
           "4 the port cannot be opened or went away.\n";
}

namespace {

struct ReadOptions {
    SensorOptions sensor;
    ValueFormat format = ValueFormat::Table;
    std::chrono::milliseconds timeout{1000};
};

bool ParseReadOptions(const std::vector<std::string>& arguments, ReadOptions& options,
                      std::string& error) {
    // Offered to the shared reader for the options that only this command has. True means an
    // option was consumed; a refused value returns false with a message in error, while the last
    // return adds no message because the option is not one of these.
    const auto takeOwn = [&options](OptionReader& reader, std::string& error) {
        std::string value;
        if (reader.Take("--format", value, error)) {
            if (value == "table") {
                options.format = ValueFormat::Table;
            } else if (value == "csv") {
                options.format = ValueFormat::Csv;
            } else if (value == "json") {
                options.format = ValueFormat::Json;
            } else {
                return Fail(error,
                            "unknown format " + QuoteForMessage(value) + " (table, csv or json)");
            }
            return true;
        }
        if (reader.Take("--timeout", value, error)) {
            // Zero is refused, so there is some time to wait; the upper end, 3600000 ms, is one
            // hour.
            const auto ms = ParseWholeNumber(value, 1, 3600000);
            if (!ms) {
                return Fail(error, "bad timeout " + QuoteForMessage(value) + " (milliseconds)");
            }
            options.timeout = std::chrono::milliseconds(*ms);
            return true;
        }
        return false;
    };
    return ReadSensorCommandOptions(arguments, options.sensor, takeOwn, error);
}

}  // namespace

int RunReadCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    ReadOptions options;
    std::string error;
    if (!ParseReadOptions(arguments, options, error)) {
        std::fprintf(err, "velmora-cli read: %s\nTry 'velmora-cli read --help'.\n", error.c_str());
        return kExitBadArguments;
    }
    const SensorOptions& sensor = options.sensor;
    // A doubtful address is only remarked on; the reading goes on with it.
    if (const std::string warning = AddressWarning(sensor); !warning.empty()) {
        std::fprintf(err, "velmora-cli read: warning: %s\n", warning.c_str());
    }
    SensorLine line;
    // Set before the port opens, so that nothing can arrive ahead of the sensor's settings.
    line.context() = ContextOf(sensor);
    if (!line.Open(sensor.port, sensor.line)) {
        std::fprintf(err, "velmora-cli read: cannot open %s: %s\n", sensor.port.c_str(),
                     line.openFailure().c_str());
        return kExitPortFailed;
    }
    int requests = 0;
    // False stands for two cases, which lost() tells apart: the port went away, or no valid reply
    // came in time. Each has its own exit code.
    if (!RequestMeasurement(line, options.timeout, requests)) {
        if (line.lost()) {
            std::fprintf(err, "velmora-cli read: %s went away (%s)\n", sensor.port.c_str(),
                         line.lostReason().c_str());
            return kExitPortFailed;
        }
        std::fprintf(err, "velmora-cli read: %s\n",
                     NoAnswerText(line, options.timeout, requests).c_str());
        return kExitNoAnswer;
    }
    // The port is released first; the measurement stays in the line object and is formatted after
    // this.
    line.Close();
    ReadingInfo info;
    info.port = sensor.port;
    info.protocol = kProtocolNames[sensor.protocol];
    info.model = kModelCodes[sensor.model];
    info.modelIndex = sensor.model;
    info.address = sensor.address;
    info.unitIsG = sensor.unitIsG;
    const std::string text = FormatValues(line.measurements().Texts(), info, options.format);
    // fputs may only fill the buffer, so a full disk can show up as late as the flush; both
    // results count.
    if (std::fputs(text.c_str(), out) < 0 || std::fflush(out) != 0) {
        std::fprintf(err, "velmora-cli read: cannot write the output\n");
        return kExitWriteFailed;
    }
    return kExitDone;
}

}  // namespace velmora
