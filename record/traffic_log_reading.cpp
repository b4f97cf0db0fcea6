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
        double value = std::numeric_limits<double>::quiet_NaN();
        if (!ParseDecimalField(text.data(), text.data() + text.size(), value)) {
            value = std::numeric_limits<double>::quiet_NaN();  // the texts are always numbers
        }
        recording.values[i].push_back(value);
    }
    recording.outputRateHz.push_back(static_cast<float>(rateHz));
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

    std::string_view line;
    bool overlong = false;
    std::string badToken;
    while (reader.Next(line, overlong)) {
        const std::uint64_t lineNumber = reader.LinesGiven();
        if (overlong) {
            NoteBadLine(recording, 0, lineNumber,
                        "longer than " + std::to_string(kLongestTrafficLine >> 10) + " KiB");
        } else if (!replay.FeedLine(line, &badToken)) {
            NoteBadLine(recording, 0, lineNumber, "not hex: " + QuotedText(badToken));
        }
        if (lineNumber % ReadingProgress::kRowsPerCheck == 0 &&
            !progress.Check(reader.BytesRead(), recording.Rows())) {
            return PartEnd::Cancelled;
        }
    }
    recording.traffic = {replay.Frames(), replay.PublishedCount(),
                         static_cast<std::int64_t>(std::llround(replay.Miscount()))};
    if (reader.Stopped()) {
        return PartEnd::Cancelled;
    }
    if (!reader.ReadError().empty()) {
        message = "cannot read " + QuotedPath(info.path) + ": " + reader.ReadError();
        return PartEnd::ReadError;
    }
    info.rows = recording.Rows();
    info.lines = reader.LinesGiven();
    info.bytesRead = reader.LineEndOffset();
    info.incompleteLastLine = reader.EndsInsideLine();
    return PartEnd::Done;
}

}  // namespace velmora
