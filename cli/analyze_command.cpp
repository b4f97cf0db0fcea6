/*
 * Carries out the analyze subcommand, from its arguments to its exit status. RunAnalyzeCommand
 * parses the options, reads the files into one recording, has RecordingAnalysis work out the
 * figures of the chosen stretch and renders them as JSON or as a table. The parsers put their
 * complaint in an error string that is printed in one place. Results go to out, while errors and
 * reading notes go to err, so JSON sent down a pipe stays parseable. The output is built
 * completely in memory before anything is written.
 */
#include "analyze_command.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli_options.h"
#include "exit_codes.h"
#include "message_text.h"
#include "record/recording_analysis.h"
#include "record/recording_reader.h"
#include "record/stretch_export.h"

namespace velmora {

// The limits and defaults are repeated here as plain text, so a change to kSmallestSegment,
// kLargestSegment or an exit status has to be made here too.
const char* const kAnalyzeUsage =
    "Usage: velmora-cli analyze FILE... [OPTION]...\n"
    "Print the statistics, spectral peaks and severity zones of a stretch of a\n"
    "recording, as the analysis window shows them. Several FILEs are the rotated\n"
    "parts of one recording, in any order.\n"
    "\n"
    "  --from S            the stretch starts S seconds after the first row\n"
    "                      (default 0)\n"
    "  --to S              the stretch ends S seconds after the first row (default:\n"
    "                      the end)\n"
    "  --window NAME       rectangular, hann or flattop (default hann)\n"
    "  --segment N         samples per Welch segment, 16 to 1048576 (default 1024)\n"
    "  --overlap P         overlap of the segments in percent, 0 to 90 (default 50)\n"
    "  --profile NAME      severity profile (default iso20816-3-group2-rigid), or\n"
    "                      custom:AB,BC,CD with three boundaries in mm/s\n"
    "  --json              print one JSON object\n"
    "  --help              show this help and exit\n"
    "\n"
    "Exit status: 0 done, 2 bad arguments, a file that is not a recording, parts that\n"
    "are not one recording or a stretch without rows, 5 a file that cannot be read or\n"
    "the output that cannot be written.\n";

namespace {

// These are also the keys under "axes" in the JSON, so renaming one changes the output format for
// its readers.
constexpr const char* kAxisNames[3] = {"X", "Y", "Z"};
constexpr std::size_t kSmallestSegment = 16;
constexpr std::size_t kLargestSegment = std::size_t{1} << 20;

// from and to stay empty when not given, because the end of the recording is known only after it
// has been read; RunAnalyzeCommand fills them in then.
struct AnalyzeOptions {
    std::vector<std::string> files;
    std::optional<double> from;
    std::optional<double> to;
    SpectrumSettings spectrum;
    SeverityProfile profile = DefaultSeverityProfile();
    bool json = false;
};

// The whole text must be one finite number: "1.5x" fails because parsing stops before the end, and
// an empty text fails outright. from_chars ignores the locale and takes neither a leading space
// nor a plus sign, but it does accept "inf" and "nan", hence the isfinite test. value may have
// been changed even when the result is false.
bool ParseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Accepts either a custom profile with its boundaries or the name of a known one. profile is
// assigned only on success, so a failed parse leaves the earlier choice in place.
bool ParseProfile(const std::string& text, SeverityProfile& profile, std::string& error) {
    const std::string customPrefix = std::string(kCustomProfileName) + ":";
    if (text.compare(0, customPrefix.size(), customPrefix) == 0) {
        double bounds[3];
        std::size_t at = customPrefix.size();
        // For "custom:1.4,2.8,4.5" at starts at 7, the commas are found at 10 and 14, and the
        // third number runs from 15 to the end. A fourth number would therefore end up in the
        // third piece, "4.5,7", and be refused by ParseNumber. at cannot pass the end before
        // substr, since it only moves on past a comma that was found.
        for (int i = 0; i < 3; ++i) {
            const std::size_t comma = i < 2 ? text.find(',', at) : text.size();
            if (comma == std::string::npos ||
                !ParseNumber(text.substr(at, comma - at), bounds[i])) {
                return Fail(error, "bad custom profile " + QuoteForMessage(text) +
                                       " (custom:AB,BC,CD, three boundaries in mm/s)");
            }
            at = comma + 1;
        }
        std::string why;
        // Three well-formed numbers can still be refused as boundaries; why then carries the
        // reason into the message.
        const auto custom = CustomSeverityProfile(bounds[0], bounds[1], bounds[2], &why);
        if (!custom) {
            return Fail(error, "bad custom profile " + QuoteForMessage(text) + ": " + why);
        }
        profile = *custom;
        return true;
    }
    const auto found = FindSeverityProfile(text);
    if (!found) {
        // The names are collected from the profile table, so the message follows when a profile is
        // added.
        std::string names;
        for (const SeverityProfile& p : SeverityProfiles()) {
            names += (names.empty() ? "" : ", ") + p.name;
        }
        return Fail(error, "unknown profile " + QuoteForMessage(text) + " (" + names +
                               ", or custom:AB,BC,CD)");
    }
    profile = *found;
    return true;
}

bool ParseSeconds(const std::string& name, const std::string& value, std::optional<double>& out,
                  std::string& error) {
    double seconds = 0;
    // There is no upper limit here because the length of the recording is not known yet.
    if (!ParseNumber(value, seconds) || seconds < 0) {
        return Fail(error, "bad " + name + " " + QuoteForMessage(value) +
                               " (seconds from the first row, 0 or more)");
    }
    out = seconds;
    return true;
}

bool ParseAnalyzeOptions(const std::vector<std::string>& arguments, AnalyzeOptions& options,
                         std::string& error) {
    // Each pass consumes one option, with its value if it has one, or one file name. Options and
    // files may be mixed, and when an option is repeated the last one wins.
    OptionReader reader(arguments);
    while (!reader.Done()) {
        std::string value;
        if (reader.Take("--from", value, error)) {
            if (!ParseSeconds("--from", value, options.from, error))
                return false;
        } else if (reader.Take("--to", value, error)) {
            if (!ParseSeconds("--to", value, options.to, error))
                return false;
        } else if (reader.Take("--window", value, error)) {
            const auto window = ParseWindowFunction(value);
            if (!window)
                return Fail(error, "unknown window " + QuoteForMessage(value) +
                                       " (rectangular, hann or flattop)");
            options.spectrum.window = *window;
        } else if (reader.Take("--segment", value, error)) {
            std::size_t length = 0;
            const char* end = value.data() + value.size();
            const auto parsed = std::from_chars(value.data(), end, length);
            // The target is unsigned, so "-1" is refused rather than wrapped round, a number too
            // large for size_t sets ec, and "1024k" fails because parsing stops at the k.
            if (parsed.ec != std::errc() || parsed.ptr != end || length < kSmallestSegment ||
                length > kLargestSegment)
                return Fail(error, "bad --segment " + QuoteForMessage(value) + " (16 to 1048576)");
            options.spectrum.segmentLength = length;
        } else if (reader.Take("--overlap", value, error)) {
            double percent = 0;
            if (!ParseNumber(value, percent) || percent < 0 || percent > 90)
                return Fail(error, "bad --overlap " + QuoteForMessage(value) + " (0 to 90 %)");
            // The command line takes percent and the settings take a share: 50 becomes 0.5.
            options.spectrum.overlapShare = percent / 100;
        } else if (reader.Take("--profile", value, error)) {
            if (!ParseProfile(value, options.profile, error))
                return false;
        } else if (!error.empty()) {
            // Take returns false both for a different option and for one it could not complete,
            // and only the text in error tells them apart. This test must stay ahead of the
            // branches below, and error must be empty when parsing begins.
            return false;
        } else if (reader.PeekIsOption()) {
            const std::string option = reader.Next();
            if (option != "--json")
                return Fail(error, "unknown option " + QuoteForMessage(option));
            options.json = true;
        } else {
            options.files.push_back(reader.Next());
        }
    }
    if (options.files.empty()) {
        return Fail(error, "no FILE given");
    }
    // Equal ends are refused too. The check needs both options: --to 0 alone passes here and is
    // left to the test for an empty stretch.
    if (options.from && options.to && !(*options.to > *options.from)) {
        return Fail(error, "--to must lie after --from");
    }
    return true;
}

// Meant for failed reads only. Outcomes not listed count as bad arguments, including any added to
// the enum later.
int ExitCodeOf(ReadOutcome outcome) {
    switch (outcome) {
        case ReadOutcome::CannotOpen:
        case ReadOutcome::ReadFailed:
        case ReadOutcome::TooLarge:
            return kExitWriteFailed;  // 5: the input cannot be read, as decode's
        default:
            return kExitBadArguments;
    }
}

// A value that is not finite is shown as "-", the same mark the table uses for a missing velocity
// or zone. Text beyond 63 characters is cut off.
std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// JSON has no NaN or infinity, so such a value becomes null and its key stays present.
nlohmann::ordered_json Number(double value) {
    return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json();
}

// ordered_json keeps the order of insertion, so the order of these statements is the order of the
// keys in the output. A default Json() is null and marks a figure that is not available. The
// result is one line ending in a newline.
std::string JsonText(const RecordingAnalysis& analysis, const StretchFigures& figures,
                     const std::vector<std::string>& notes) {
    using Json = nlohmann::ordered_json;
    const Recording& recording = analysis.recording();
    Json json;
    json["file"] = recording.parts.empty() ? std::string() : recording.parts.front().path;
    json["from_s"] = figures.fromSeconds;
    json["to_s"] = figures.toSeconds;
    // A rate of 0 means none is known and is written as null, so that no reader divides by it.
    json["rate_hz"] = figures.rateHz > 0 ? Number(figures.rateHz) : Json();
    json["rows"] = figures.rows.size();
    json["bad_rows"] = recording.badLineCount;
    Json axes = Json::object();
    for (int axis = 0; axis < 3; ++axis) {
        const AxisFigures& a = figures.axes[axis];
        // Starting from an explicit array makes an axis without peaks print [] instead of null.
        Json peaks = Json::array();
        for (const SpectralPeak& peak : a.peaks) {
            peaks.push_back(
                {{"frequency_hz", Number(peak.frequency)}, {"amplitude", Number(peak.amplitude)}});
        }
        axes[kAxisNames[axis]] = {
            {"rms", Number(a.statistics.rms)},
            {"peak", Number(a.statistics.peak)},
            {"peak_to_peak", Number(a.statistics.peakToPeak)},
            {"crest_factor", Number(a.statistics.crestFactor)},
            {"kurtosis", Number(a.statistics.kurtosis)},
            {"velocity_rms_mm_s", a.velocityRmsMmPerS ? Number(*a.velocityRmsMmPerS) : Json()},
            {"zone", a.zone ? Json(std::string(1, ZoneLetter(*a.zone))) : Json()},
            {"peaks", peaks},
            {"mean", Number(a.statistics.mean)}};
    }
    json["axes"] = axes;
    Json files = Json::array();
    for (const RecordingPart& part : recording.parts) {
        files.push_back(part.path);
    }
    json["files"] = files;
    json["unit"] = AccelerationUnitName(figures.unitIsG);
    json["profile"] = figures.profile.name;
    // A high edge of 0 means no velocity band; TableText uses the same test to say that there is
    // no velocity.
    json["band_hz"] =
        figures.bandHighHz > 0 ? Json::array({figures.bandLowHz, figures.bandHighHz}) : Json();
    json["window"] = WindowFunctionName(figures.segments.window);
    json["segment"] = figures.segments.length;
    json["overlap"] = figures.segments.overlap;
    json["spectrum_rows"] = figures.spectrumRows;
    json["notes"] = notes;
    // Invalid UTF-8 in a file name is replaced rather than refused.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string TableText(const RecordingAnalysis& analysis, const StretchFigures& figures) {
    const Recording& recording = analysis.recording();
    const char* unit = AccelerationUnitName(figures.unitIsG);
    std::string text;
    for (const RecordingPart& part : recording.parts) {
        text += "file      " + part.path + "\n";
    }
    text += "stretch   " + Fixed(figures.fromSeconds, 3) + " s to " + Fixed(figures.toSeconds, 3) +
            " s: " + std::to_string(figures.rows.size()) + " rows at " + Fixed(figures.rateHz, 2) +
            " rows/s, " + unit + "; " + std::to_string(recording.badLineCount) +
            " bad rows in the recording\n";
    text += "spectrum  " + std::string(WindowFunctionName(figures.segments.window)) + ", " +
            std::to_string(figures.segments.length) + "-sample segments, overlap " +
            std::to_string(figures.segments.overlap) + ", " + std::to_string(figures.spectrumRows) +
            " rows\n";
    text += "severity  " + figures.profile.name +
            (figures.bandHighHz > 0 ? ", velocity RMS in " + Fixed(figures.bandLowHz, 0) + "-" +
                                          Fixed(figures.bandHighHz, 0) + " Hz"
                                    : std::string(", no velocity: the rate is below 50 rows/s")) +
            "\n\n";
    // The widths are minimums adding up to 83 characters with the newline, so normal rows fit
    // easily. A longer number pushes the columns after it to the right.
    char line[256];
    std::snprintf(
        line, sizeof line, "%-4s %12s %12s %12s %8s %9s %14s %4s\n", "axis",
        ("rms(" + std::string(unit) + ")").c_str(), ("peak(" + std::string(unit) + ")").c_str(),
        ("p-p(" + std::string(unit) + ")").c_str(), "crest", "kurtosis", "vel rms(mm/s)", "zone");
    text += line;
    for (int axis = 0; axis < 3; ++axis) {
        const AxisFigures& a = figures.axes[axis];
        // The strings behind these c_str() pointers are temporaries that live until the snprintf
        // call is complete. Keeping such a pointer in a variable first would leave it dangling.
        std::snprintf(line, sizeof line, "%-4s %12s %12s %12s %8s %9s %14s %4s\n", kAxisNames[axis],
                      Fixed(a.statistics.rms, 6).c_str(), Fixed(a.statistics.peak, 6).c_str(),
                      Fixed(a.statistics.peakToPeak, 6).c_str(),
                      Fixed(a.statistics.crestFactor, 3).c_str(),
                      Fixed(a.statistics.kurtosis, 3).c_str(),
                      a.velocityRmsMmPerS ? Fixed(*a.velocityRmsMmPerS, 4).c_str() : "-",
                      a.zone ? std::string(1, ZoneLetter(*a.zone)).c_str() : "-");
        text += line;
    }
    text += "\npeaks (frequency Hz: amplitude " + std::string(unit) + ")\n";
    // An axis without peaks still gets its line, with the letter alone.
    for (int axis = 0; axis < 3; ++axis) {
        text += kAxisNames[axis];
        for (const SpectralPeak& peak : figures.axes[axis].peaks) {
            text += "  " + Fixed(peak.frequency, 3) + ": " + Fixed(peak.amplitude, 6);
        }
        text += "\n";
    }
    return text;
}

}  // namespace

// Checks run from cheap to costly: arguments, reading, an empty recording, then an empty stretch.
// Each failure prints its reason to err and returns before anything has gone to out.
int RunAnalyzeCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    AnalyzeOptions options;
    std::string error;
    if (!ParseAnalyzeOptions(arguments, options, error)) {
        std::fprintf(err, "velmora-cli analyze: %s\nTry 'velmora-cli analyze --help'.\n",
                     error.c_str());
        return kExitBadArguments;
    }
    RecordingReadResult read = ReadRecording(options.files);
    if (!read.Done()) {
        std::fprintf(err, "velmora-cli analyze: %s\n", read.message.c_str());
        if (read.outcome == ReadOutcome::NeedsDecoding) {
            std::fprintf(err,
                         "velmora-cli analyze: replay a traffic log with 'velmora-cli "
                         "decode', or open it in the window\n");
        }
        return ExitCodeOf(read.outcome);
    }
    // A file can be read successfully and still hold no rows. files.front() exists because parsing
    // refuses an empty list.
    if (read.recording.Rows() == 0) {
        std::fprintf(err, "velmora-cli analyze: %s holds no rows yet\n",
                     QuoteForMessage(options.files.front(), 200).c_str());
        return kExitBadArguments;
    }
    // The notes must be taken before the recording is moved away below. They go to err in both
    // formats, and the JSON repeats them.
    const std::vector<std::string> notes = ReadingNotes(read.recording);
    for (const std::string& note : notes) {
        std::fprintf(err, "velmora-cli analyze: %s\n", note.c_str());
    }
    // Moving hands over the rows without copying them; read.recording must not be used after this
    // line.
    const RecordingAnalysis analysis(std::make_shared<const Recording>(std::move(read.recording)));
    const double duration = analysis.DurationSeconds();
    const double from = options.from.value_or(0);
    // Only the end is clamped. For a recording of 12.5 s, --to 60 becomes 12.5, while --from 20
    // stays 20 and lies past the end.
    const double to = std::min(options.to.value_or(duration), duration);
    const StretchFigures figures = analysis.Analyze(from, to, options.spectrum, options.profile);
    if (figures.rows.empty()) {
        // The message shows the end as the user asked for it, 60 and not the clamped 12.5, so it
        // can be matched to the command line.
        std::fprintf(err,
                     "velmora-cli analyze: no rows from %s s to %s s: the recording's rows "
                     "lie from 0 s to %s s\n",
                     Fixed(from, 3).c_str(), Fixed(options.to.value_or(duration), 3).c_str(),
                     Fixed(duration, 3).c_str());
        return kExitBadArguments;
    }
    const std::string text =
        options.json ? JsonText(analysis, figures, notes) : TableText(analysis, figures);
    // Cleared so that an old errno from earlier work is not reported as the cause of a failed
    // write.
    errno = 0;
    // fwrite may only fill the buffer, so a full disk can show up first in fflush; success needs
    // both, and no error flag left on the stream.
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                         std::fflush(out) == 0 && !std::ferror(out);
    if (!written) {
        // If the library set no errno, EIO stands in, so the message never reads as success.
        std::fprintf(err, "velmora-cli analyze: cannot write the output: %s\n",
                     std::strerror(errno != 0 ? errno : EIO));
        return kExitWriteFailed;
    }
    return kExitDone;
}

}  // namespace velmora
