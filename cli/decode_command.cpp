#include "decode_command.h"

#include <cerrno>
#include <cstring>

#include "cli_options.h"
#include "exit_codes.h"
#include "message_text.h"
#include "protocol/sensor_commands.h"
#include "protocol/traffic_replay.h"

namespace velmora {

const char* const kDecodeUsage =
    "Usage: velmora-cli decode --protocol X --model M [OPTION]... [FILE]\n"
    "Replay captured traffic through the window's receive machines and print one line of\n"
    "the 21 value texts per measurement. FILE (standard input when missing or -) holds the\n"
    "text of the traffic log box or bare hex bytes; only received bytes are used.\n"
    "\n"
    "  --protocol X        Tazu_68, Modbus03 or Modbus04 (required)\n"
    "  --model M           VT5100, VT5200, VT5300 or VT5400 (required)\n"
    "  --address N         bus address, 0 to 255 (default 1)\n"
    "  --unit g|m/s2       unit of acceleration (default g)\n"
    "  --help              show this help and exit\n"
    "\n"
    "Exit status: 0 done, 2 bad arguments or a line that is not hex, 5 the input cannot\n"
    "be read or the output cannot be written.\n";

namespace {

// Prints each published measurement as one line of its 21 texts. A failed write ends the
// replay: what is lost must not be reported as done.
class MeasurementPrinter {
  public:
    explicit MeasurementPrinter(std::FILE* out) : out_(out) {}

    void Print(const ValueTexts& texts) {
        if (writeError != 0) {
            return;
        }
        line_.clear();
        texts.AppendJoined(line_);
        line_.push_back('\n');
        errno = 0;
        if (std::fwrite(line_.data(), 1, line_.size(), out_) != line_.size()) {
            writeError = errno != 0 ? errno : EIO;
        }
    }

    int writeError = 0;

  private:
    std::FILE* out_;
    std::string line_;
};

// Lines of a file, read in large blocks; a line may hold any byte, NUL included.
class LineReader {
  public:
    explicit LineReader(std::FILE* input) : input_(input) {}

    // The next line without its line feed; false at the end or on a read error (failed()).
    bool Next(std::string& line) {
        line.clear();
        for (;;) {
            const char* start = block_.data() + used_;
            const size_t left = block_.size() - used_;
            if (const void* end = std::memchr(start, '\n', left)) {
                const size_t length = static_cast<size_t>(static_cast<const char*>(end) - start);
                line.append(start, length);
                used_ += length + 1;
                return true;
            }
            line.append(start, left);
            used_ = 0;
            block_.resize(kBlock);
            errno = 0;
            block_.resize(std::fread(block_.data(), 1, kBlock, input_));
            if (block_.empty()) {
                error_ = std::ferror(input_) ? (errno != 0 ? errno : EIO) : 0;
                return !line.empty() && error_ == 0;
            }
        }
    }
    int error() const { return error_; }

  private:
    static constexpr size_t kBlock = 64 * 1024;
    std::FILE* input_;
    std::string block_;
    size_t used_ = 0;
    int error_ = 0;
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
        std::fprintf(err, "velmora-cli decode: %s\nTry 'velmora-cli decode --help'.\n",
                     error.c_str());
        return kExitBadArguments;
    }
    const bool fromStdin = options.file == "-";
    const std::string inputName = fromStdin ? "standard input" : QuoteForMessage(options.file, 200);
    std::FILE* input = stdin;
    if (!fromStdin) {
        input = std::fopen(options.file.c_str(), "rb");
        if (input == nullptr) {
            std::fprintf(err, "velmora-cli decode: cannot open %s: %s\n", inputName.c_str(),
                         std::strerror(errno));
            return kExitBadArguments;
        }
    }
    const auto closeInput = [&] {
        if (!fromStdin) {
            std::fclose(input);
        }
    };

    DecodeContext context;
    context.busAddress = options.address;
    context.modelIndex = options.model;
    context.protocolIndex = options.protocol;
    context.unitIsG = options.unitIsG;
    MeasurementPrinter printer(out);
    TrafficReplay replay(context, [&printer](const ValueTexts& texts) { printer.Print(texts); });

    LineReader reader(input);
    std::string line;
    std::string badToken;
    long lineNumber = 0;
    int exitCode = kExitDone;
    for (;;) {
        if (!reader.Next(line)) {
            if (reader.error() != 0) {
                std::fprintf(err, "velmora-cli decode: cannot read %s: %s\n", inputName.c_str(),
                             std::strerror(reader.error()));
                exitCode = kExitWriteFailed;
            }
            break;
        }
        ++lineNumber;
        if (!replay.FeedLine(line, &badToken)) {
            std::fflush(out);
            std::fprintf(err, "velmora-cli decode: line %ld: not hex: %s\n", lineNumber,
                         QuoteForMessage(badToken).c_str());
            exitCode = kExitBadArguments;
            break;
        }
        if (printer.writeError != 0) {
            break;
        }
    }
    closeInput();
    errno = 0;
    if (printer.writeError == 0 && (std::fflush(out) != 0 || std::ferror(out))) {
        printer.writeError = errno != 0 ? errno : EIO;
    }
    if (printer.writeError != 0) {
        std::fprintf(err, "velmora-cli decode: cannot write the output: %s\n",
                     std::strerror(printer.writeError));
        return kExitWriteFailed;
    }
    if (exitCode != kExitDone) {
        return exitCode;
    }
    std::fprintf(err, "frames: %d, published: %ld, miscount: %.f\n", replay.Frames(),
                 replay.PublishedCount(), replay.Miscount());
    return kExitDone;
}

}  // namespace velmora
