/*
 * Reads a traffic log line by line and fills a recording with the measurements decoded from it.
 * Lines go to a TrafficReplay, whose callback appends the rows, so the reading loop itself never
 * touches the value columns. Lines that are too long or not hex are noted and reading goes on;
 * only cancelling, or a failure to open or read the file, ends it early. The totals are taken
 * after the last line has been fed.
 */
#include <cmath>
#include <limits>
#include <string_view>

#include "block_line_reader.h"
#include "decimal_field.h"
#include "part_reading.h"
#include "protocol/traffic_replay.h"
#include "quoted_text.h"

namespace velmora {
namespace {

// A published measurement becomes a row of the values its 21 texts show, as
// `velmora-cli decode` prints them and a recording would hold them.
void AppendMeasurement(Recording& recording, const ValueTexts& texts, double rateHz) {
    for (std::size_t i = 0; i < kRecordedValueCount; ++i) {
        const std::string_view text = texts[i];
        double value = 0;
        if (!ParseDecimalField(text.data(), text.data() + text.size(), value)) {
            // NaN keeps all columns the same length, so a row index stays valid in each of them.
            value = std::numeric_limits<double>::quiet_NaN();  // the texts are always numbers
        }
        recording.values[i].push_back(value);
    }
    recording.outputRateHz.push_back(static_cast<float>(rateHz));
    // The size before the push is this row's index, so the first row is at 0 and at 100 Hz the
    // third is at 0.02 s. No stamps are stored, as the log has none.
    recording.seconds.push_back(static_cast<double>(recording.seconds.size()) / rateHz);
}

}  // namespace

PartEnd ReadTrafficLog(const TrafficLogDecoding& decoding, Recording& recording,
                       ReadingProgress& progress, std::string& message) {
    RecordingPart& info = recording.parts[0];
    BlockLineReader reader(kLongestTrafficLine);
    std::string reason;
    if (!reader.Open(info.path, reason)) {
        message = "cannot open " + QuotedPath(info.path) + ": " + reason;
        return PartEnd::CannotOpen;
    }
    recording.fromTrafficLog = true;
    recording.assumedRateHz = decoding.assumedRateHz;
    // One entry from row 0 on, since the unit is given for the whole log.
    recording.units.push_back({0, decoding.unitIsG});
    reader.SetBlockCallback([&] { return progress.Check(reader.BytesRead(), recording.Rows()); });

    DecodeContext context;
    context.busAddress = decoding.busAddress;
    context.modelIndex = decoding.modelIndex;
    context.protocolIndex = decoding.protocolIndex;
    context.unitIsG = decoding.unitIsG;
    TrafficReplay replay(context, [&](const ValueTexts& texts) {
        AppendMeasurement(recording, texts, decoding.assumedRateHz);
    });

    std::string badToken;
    const auto feed = [&](std::string_view line, bool overlong, std::uint64_t lineNumber) {
        if (overlong) {
            NoteBadLine(recording, 0, lineNumber,
                        "longer than " + std::to_string(kLongestTrafficLine >> 10) + " KiB");
        } else if (!replay.FeedLine(line, &badToken)) {
            NoteBadLine(recording, 0, lineNumber, "not hex: " + QuotedText(badToken));
        }
    };
    std::string_view line;
    bool overlong = false;
    while (reader.Next(line, overlong)) {
        // The check by line count below adds to the one made for each block.
        feed(line, overlong, reader.LinesGiven());
        if (reader.LinesGiven() % ReadingProgress::kRowsPerCheck == 0 &&
            !progress.Check(reader.BytesRead(), recording.Rows())) {
            return PartEnd::Cancelled;
        }
    }
    // Next returns false for a stop and a read error as well as for the end, so both are ruled out
    // before the log counts as read.
    if (reader.Stopped()) {
        return PartEnd::Cancelled;
    }
    if (!reader.ReadError().empty()) {
        message = "cannot read " + QuotedPath(info.path) + ": " + reader.ReadError();
        return PartEnd::ReadError;
    }
    // A saved log need not end in a line feed; as decode does, its last line counts.
    info.lines = reader.LinesGiven();
    info.bytesRead = reader.LineEndOffset();
    if (reader.EndsInsideLine()) {
        // An empty view inside an unended line is treated as an overlong line. The count is raised
        // first, so that a note about this line carries its own number.
        feed(reader.UnendedLine(), reader.UnendedLine().empty(), ++info.lines);
        info.bytesRead = reader.BytesRead();
    }
    // Read only now, so that frames completed by an unended last line are included.
    recording.traffic = {replay.Frames(), replay.PublishedCount(),
                         static_cast<std::int64_t>(std::llround(replay.Miscount()))};
    info.rows = recording.Rows();
    return PartEnd::Done;
}

}  // namespace velmora
