/*
 * Decodes captured traffic offline. RunDecodeCommand() parses the options, then pulls lines from a
 * LineReader and feeds them to a TrafficReplay, whose callback hands each measurement to a
 * MeasurementPrinter. Measurements go to `out`, messages and the closing counts to `err`. The loop
 * ends at the end of the input, a read error, a token that is not hex or a failed write; a line
 * that is too long only marks the exit code.
 */
#include "decode_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli_options.h"
#include "exit_codes.h"
#include "message_text.h"
#include "protocol/traffic_replay.h"
#include "sensor_choices.h"

namespace velmora {

const char* const kDecodeUsage =
    "Usage: velmora-cli decode --protocol X --model M [OPTION]... [FILE]\n"
    "Replay captured traffic through the window's receive machines and print one line\n"
    "of the 21 value texts per measurement. FILE (standard input when missing or -)\n"
    "holds the text of the traffic log box or bare hex bytes; only received bytes are\n"
    "used.\n"
    "\n"
    "  --protocol X        Tazu_68, Modbus03 or Modbus04 (required)\n"
    "  --model M           VT5100, VT5200, VT5300 or VT5400 (required)\n"
    "  --address N         bus address, 0 to 254 (default 1)\n"
    "  --unit g|m/s2       unit of acceleration (default g)\n"
    "  --help              show this help and exit\n"
    "\n"
    "A line longer than 1 MiB is reported and skipped; the lines after it are\n"
    "decoded.\n"
    "Exit status: 0 done, 2 bad arguments, a line that is not hex or a line too long,\n"
    "5 the input cannot be opened or read, or the output cannot be written.\n";

namespace {

// Prints each published measurement as one line of its 21 texts. A failed write ends the
// replay: what is lost must not be reported as done.
class MeasurementPrinter {
  public:
    explicit MeasurementPrinter(std::FILE* out) : out_(out) {}

    void Print(const ValueTexts& texts) {
        // One input line can publish several measurements before the main loop looks at the error,
        // so later ones are dropped here and the first error is kept.
        if (writeError != 0) {
            return;
        }
        // The buffer is a member so that its memory is reused from one measurement to the next.
        line_.clear();
        texts.AppendJoined(line_);
        line_.push_back('\n');
        // A short write need not set errno. Clearing it first keeps an older error out of the
        // message, and EIO stands in when none was set.
        errno = 0;
        if (std::fwrite(line_.data(), 1, line_.size(), out_) != line_.size()) {
            writeError = errno != 0 ? errno : EIO;
        }
    }

    // 0 while all writes have succeeded, otherwise the errno value of the failure.
    // RunDecodeCommand() reads it to stop, and sets it itself when the final flush fails.
    int writeError = 0;

  private:
    std::FILE* out_;
    std::string line_;
};

// Lines of a file, read in large blocks; a line may hold any byte, NUL included. A line
// is held in memory up to kLongestLine bytes: endless input without line feeds (a device
// such as /dev/zero) must not grow one line until memory runs out.
class LineReader {
  public:
    static constexpr size_t kLongestLine = 1024 * 1024;  // 1 MiB, as the messages say
    enum class Result { Line, TooLong, End, Failed };

    explicit LineReader(std::FILE* input) : input_(input) {}

    // The next line without its line feed. TooLong: the line passed kLongestLine; the
    // next call skips the rest of it, up to its line feed, without keeping it.
    Result Next(std::string& line) {
        line.clear();
        for (;;) {
            const char* start = block_.data() + used_;
            const size_t left = block_.size() - used_;
            const void* end = std::memchr(start, '\n', left);
            const size_t length =
                end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - start) : left;
            // The line feed is consumed but not counted in `length`, so it never reaches the line.
            used_ += end != nullptr ? length + 1 : length;
            // Still inside a line already reported as too long: its bytes are passed over until a
            // line feed turns up.
            if (skipping_) {
                skipping_ = end == nullptr;
            } else {
                // At most one byte more than the limit is kept, which is enough to notice the
                // excess. With 1048570 bytes held and a full block to come, 7 are added, giving
                // 1048577, and the line is too long; exactly 1048576 bytes still pass.
                line.append(start, std::min(length, kLongestLine + 1 - line.size()));
                if (line.size() > kLongestLine) {
                    line.clear();
                    // If the line feed was in this block, the next call starts on a fresh line;
                    // otherwise it must skip first.
                    skipping_ = end == nullptr;
                    return Result::TooLong;
                }
                if (end != nullptr) {
                    return Result::Line;
                }
            }
            // Bytes are left only when a skipped line has just ended inside this block; the next
            // line starts there.
            if (used_ < block_.size()) {
                continue;
            }
            if (!Refill()) {
                // After a read error the part of a line collected so far is not handed out.
                if (error_ != 0) {
                    return Result::Failed;
                }
                // A last line without a line feed still counts as a line; the call after it finds
                // nothing more and gives End.
                return !line.empty() ? Result::Line : Result::End;
            }
        }
    }
    int error() const { return error_; }

  private:
    static constexpr size_t kBlock = 64 * 1024;

    // The next block of the input; false at its end or on a read error.
    bool Refill() {
        used_ = 0;
        // fread needs the full block to write into; the second resize then cuts it to the bytes
        // that were read.
        block_.resize(kBlock);
        errno = 0;
        block_.resize(std::fread(block_.data(), 1, kBlock, input_));
        // A short block is still used. The end or an error is reported only when a read yields
        // nothing, so the bytes before it are not lost.
        if (block_.empty()) {
            error_ = std::ferror(input_) ? (errno != 0 ? errno : EIO) : 0;
            return false;
        }
        return true;
    }

    std::FILE* input_;
    std::string block_;
    size_t used_ = 0;
    // True while the rest of a line that was too long is still to be passed over.
    bool skipping_ = false;
    // The errno value of a failed read; 0 at a normal end, which is how Next() tells the two
    // apart.
    int error_ = 0;
};

// The file "-" means standard input, so leaving out FILE and giving "-" come to the same.
struct DecodeOptions : DecodingChoices {
    std::string file = "-";
};

// Options and FILE may come in any order. False means that `error` holds the message; it must be
// empty on entry, since a text in it is taken as a failure.
bool ParseDecodeOptions(const std::vector<std::string>& arguments, DecodeOptions& options,
                        std::string& error) {
    OptionReader reader(arguments);
    bool haveFile = false;
    while (!reader.Done()) {
        if (TakeDecodingOption(reader, options, error)) {
            continue;
        }
        // A false result with a text is a decoding option used wrongly; without one, the argument
        // is something else and is looked at below.
        if (!error.empty()) {
            return false;
        }
        if (reader.PeekIsOption()) {
            return Fail(error, "unknown option " + QuoteForMessage(reader.Next()));
        } else if (!haveFile) {
            // A "-" given here counts as the one FILE, so a second name after it is refused.
            options.file = reader.Next();
            haveFile = true;
        } else {
            return Fail(error, "more than one FILE given");
        }
    }
    // A negative index means that the option was not given. The case of both missing comes first
    // so that one message names both.
    if (options.protocol < 0 && options.model < 0) {
        return Fail(error, "--protocol and --model are required");
    }
    if (options.protocol < 0) {
        return Fail(error, "--protocol is required");
    }
    if (options.model < 0) {
        return Fail(error, "--model is required");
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
    // Up to 200 bytes of a path are shown instead of the usual 40, since its end is often the part
    // that matters.
    const std::string inputName = fromStdin ? "standard input" : QuoteForMessage(options.file, 200);
    std::FILE* input = stdin;
    if (!fromStdin) {
        // Binary mode keeps the bytes as they are on platforms that translate text files.
        input = std::fopen(options.file.c_str(), "rb");
        if (input == nullptr) {
            std::fprintf(err, "velmora-cli decode: cannot open %s: %s\n", inputName.c_str(),
                         std::strerror(errno));
            return kExitWriteFailed;
        }
    }
    // Standard input was not opened here, so it is not closed here.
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
    // Declared before the replay, whose callback refers to it, and so destroyed after it.
    MeasurementPrinter printer(out);
    TrafficReplay replay(context, [&printer](const ValueTexts& texts) { printer.Print(texts); });

    LineReader reader(input);
    std::string line;
    std::string badToken;
    long lineNumber = 0;
    int exitCode = kExitDone;
    bool decoding = true;
    bool readToEnd = false;
    while (decoding && printer.writeError == 0) {
        const LineReader::Result result = reader.Next(line);
        // Lines that are too long count too, so the numbers in later messages match the file.
        if (result != LineReader::Result::End && result != LineReader::Result::Failed) {
            ++lineNumber;
        }
        switch (result) {
            case LineReader::Result::Line:
                if (!replay.FeedLine(line, &badToken)) {
                    // Measurements already decoded go out first, so that on a shared terminal they
                    // appear before the message about the later line.
                    std::fflush(out);
                    std::fprintf(err, "velmora-cli decode: line %ld: not hex: %s\n", lineNumber,
                                 QuoteForMessage(badToken).c_str());
                    exitCode = kExitBadArguments;
                    decoding = false;
                }
                break;
            case LineReader::Result::TooLong:
                // Bad input like a token that is not hex, but the lines after it are
                // still worth decoding.
                std::fflush(out);
                std::fprintf(err,
                             "velmora-cli decode: line %ld: longer than 1 MiB, not decoded; going "
                             "on after its line feed\n",
                             lineNumber);
                // Later good lines and the end of the input leave this code in place; only a read
                // or write failure replaces it with 5.
                exitCode = kExitBadArguments;
                break;
            case LineReader::Result::Failed:
                std::fprintf(err, "velmora-cli decode: cannot read %s: %s\n", inputName.c_str(),
                             std::strerror(reader.error()));
                exitCode = kExitWriteFailed;
                decoding = false;
                break;
            case LineReader::Result::End:
                readToEnd = true;
                decoding = false;
                break;
        }
    }
    closeInput();
    errno = 0;
    // Output that fwrite only buffered may fail first in this flush. ferror also catches a failure
    // of the flushes in the loop, whose results are not looked at.
    if (printer.writeError == 0 && (std::fflush(out) != 0 || std::ferror(out))) {
        printer.writeError = errno != 0 ? errno : EIO;
    }
    // A write failure takes precedence over bad input, and no counts are printed after it.
    if (printer.writeError != 0) {
        std::fprintf(err, "velmora-cli decode: cannot write the output: %s\n",
                     std::strerror(printer.writeError));
        return kExitWriteFailed;
    }
    // The counts stand for the whole input only when it was read to its end.
    if (readToEnd) {
        std::fprintf(err, "frames: %d, published: %ld, miscount: %.f\n", replay.Frames(),
                     replay.PublishedCount(), replay.Miscount());
    }
    return exitCode;
}

}  // namespace velmora
