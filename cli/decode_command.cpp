#include "decode_command.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

#include "cli_options.h"
#include "protocol/measurements.h"
#include "protocol/receivers.h"
#include "protocol/sensor_commands.h"
#include "traffic_text.h"

namespace velmora {

const char* const kDecodeUsage =
    "usage: velmora-cli decode --protocol Tazu_68|Modbus03|Modbus04 "
    "--model VT5100|VT5200|VT5300|VT5400 [--address N] [--unit g|m/s2] [FILE]\n";

namespace {

// Prints each published measurement as one line of its 21 texts.
class PrintingEvents : public ReceiveEvents {
  public:
    PrintingEvents(Measurements& measurements, std::FILE* out)
        : measurements_(measurements), out_(out) {}

    void StopReplyTimer() override {}
    void ConfigAcknowledged() override {}
    void PublishMeasurement() override {
        measurements_.PublishMeasurement();
        line_.clear();
        measurements_.valueTexts.AppendJoined(line_);
        line_.push_back('\n');
        std::fwrite(line_.data(), 1, line_.size(), out_);
        ++published;
    }

    long published = 0;

  private:
    Measurements& measurements_;
    std::FILE* out_;
    std::string line_;
};

struct DecodeOptions {
    int protocol = -1;
    int model = -1;
    uint8_t address = 1;
    bool unitIsG = true;
    std::string file = "-";
};

bool ParseDecodeOptions(const std::vector<std::string>& arguments, DecodeOptions& options,
                        std::string& error) {
    OptionReader reader(arguments);
    bool haveFile = false;
    while (!reader.Done()) {
        std::string value;
        if (reader.Take("--protocol", value, error)) {
            options.protocol = IndexOf(kProtocolNames, value);
            if (options.protocol < 0)
                return Fail(error, "unknown protocol '" + value + "'");
        } else if (reader.Take("--model", value, error)) {
            options.model = IndexOf(kModelCodes, value);
            if (options.model < 0)
                return Fail(error, "unknown model '" + value + "'");
        } else if (reader.Take("--address", value, error)) {
            const auto address = ParseAddressText(value);
            if (!address)
                return Fail(error, "bad address '" + value + "' (0 to 255)");
            options.address = *address;
        } else if (reader.Take("--unit", value, error)) {
            if (value != "g" && value != "m/s2") {
                return Fail(error, "unknown unit '" + value + "' (g or m/s2)");
            }
            options.unitIsG = value == "g";
        } else if (!error.empty()) {
            return false;
        } else if (reader.PeekIsOption()) {
            return Fail(error, "unknown option '" + reader.Next() + "'");
        } else if (!haveFile) {
            options.file = reader.Next();
            haveFile = true;
        } else {
            return Fail(error, "more than one FILE given");
        }
    }
    if (options.protocol < 0 || options.model < 0) {
        return Fail(error, "--protocol and --model are required");
    }
    return true;
}

}  // namespace

int RunDecodeCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    DecodeOptions options;
    std::string error;
    if (!ParseDecodeOptions(arguments, options, error)) {
        std::fprintf(err, "velmora-cli decode: %s\n%s", error.c_str(), kDecodeUsage);
        return 2;
    }

    std::ifstream file;
    std::istream* input = &std::cin;
    if (options.file != "-") {
        file.open(options.file, std::ios::binary);
        if (!file) {
            std::fprintf(err, "velmora-cli decode: cannot open '%s': %s\n", options.file.c_str(),
                         std::strerror(errno));
            return 2;
        }
        input = &file;
    }

    auto measurements = std::make_unique<Measurements>();
    auto link = std::make_unique<ReceiveLink>();
    PrintingEvents events(*measurements, out);
    ModbusReceiver modbus(*link, measurements->Target(), events);
    Tazu68Receiver tazu(*link, measurements->Target(), events);
    DecodeContext context;
    context.busAddress = options.address;
    context.modelIndex = options.model;
    context.protocolIndex = options.protocol;
    context.unitIsG = options.unitIsG;

    std::string line;
    std::string badToken;
    for (long lineNumber = 1; std::getline(*input, line); ++lineNumber) {
        const auto bytes = ReceivedBytesOfLine(line, &badToken);
        if (!bytes) {
            std::fflush(out);
            std::fprintf(err, "velmora-cli decode: line %ld: not hex: '%s'\n", lineNumber,
                         badToken.c_str());
            return 2;
        }
        if (options.protocol == kTazu68) {
            tazu.Feed(bytes->data(), bytes->size(), context);
        } else {
            modbus.Feed(bytes->data(), bytes->size(), context);
        }
        link->trafficLog.Take();  // the replay needs no log text
    }
    std::fflush(out);
    std::fprintf(err, "frames: %d, published: %ld, miscount: %.f\n", link->frameCount,
                 events.published, link->missCount);
    return 0;
}

}  // namespace velmora
