/*
 * Reads one CSV part of a recording and appends its rows to a Recording that may already hold the
 * rows of earlier parts. ReadCsvPart opens the part and hands its line reader to ParseLines, which
 * sorts lines into rows, unit headers and noted bad lines. One check callback reports progress and
 * can cancel, both from the reader's blocks and from the row count. The part's counts are filled
 * in after a complete read, and its first stamp is then put to joinCheck.
 */
#include <string_view>

#include "block_line_reader.h"
#include "csv_line_parser.h"
#include "part_reading.h"
#include "quoted_text.h"
#include "recording_probe.h"

namespace velmora {
namespace {

// A header line: the rows below it are in its unit. A run that has no row yet takes the
// new unit instead of standing empty.
void TakeUnit(Recording& recording, std::size_t firstRow, bool unitIsG) {
    // Neighbouring entries differ in unit. With {0, g}, an m/s2 header at row 10 adds {10, m/s2};
    // a g header right after it, still at row 10, turns that entry to g and then drops it, leaving
    // {0, g}.
    auto& units = recording.units;
    if (!units.empty() && units.back().firstRow == firstRow) {
        units.back().unitIsG = unitIsG;
        if (units.size() > 1 && units[units.size() - 2].unitIsG == unitIsG) {
            units.pop_back();  // the same unit goes on
        }
    } else if (units.empty() || units.back().unitIsG != unitIsG) {
        units.push_back({firstRow, unitIsG});
    }
}

// The columns grow together, so one index names the same row in each of them.
void AppendRow(Recording& recording, const ParsedRow& row) {
    for (std::size_t i = 0; i < kRecordedValueCount; ++i) {
        recording.values[i].push_back(row.values[i]);
    }
    recording.outputRateHz.push_back(row.outputRateHz);
    recording.stampMs.push_back(row.stampMs);
}

// Reads every line `reader` gives into `into`. `check` is asked every few thousand rows
// whether to go on.
PartEnd ParseLines(BlockLineReader& reader, std::size_t part, Recording& into,
                   const std::function<bool()>& check) {
    ParsedRow row;
    std::string reason;
    std::string_view line;
    bool overlong = false;
    std::size_t untilCheck = ReadingProgress::kRowsPerCheck;
    while (reader.Next(line, overlong)) {
        const std::uint64_t lineNumber = reader.LinesGiven();
        if (overlong) {
            NoteBadLine(into, part, lineNumber,
                        "longer than " + std::to_string(kLongestCsvLine >> 10) + " KiB");
            continue;
        }
        // Stripped before parsing, or the mark would count as part of the first field.
        if (lineNumber == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            line.remove_prefix(kByteOrderMark.size());
        }
        const CsvLineKind kind = ParseCsvLine(line, row, reason);
        switch (kind) {
            case CsvLineKind::Row:
                AppendRow(into, row);
                // Headers and bad lines do not count here; the block callback covers long
                // stretches without rows.
                if (--untilCheck == 0) {
                    untilCheck = ReadingProgress::kRowsPerCheck;
                    if (!check()) {
                        return PartEnd::Cancelled;
                    }
                }
                break;
            case CsvLineKind::HeaderG:
            case CsvLineKind::HeaderMs2:
                TakeUnit(into, into.Rows(), kind == CsvLineKind::HeaderG);
                break;
            case CsvLineKind::Bad:
                NoteBadLine(into, part, lineNumber, reason);
                break;
        }
    }
    // Next also ends the loop when the reader was stopped or failed, so these cases are told apart
    // from the end of the file here.
    if (reader.Stopped()) {
        return PartEnd::Cancelled;
    }
    return reader.ReadError().empty() ? PartEnd::Done : PartEnd::ReadError;
}

std::string CannotRead(const std::string& path, const std::string& reason) {
    return "cannot read " + QuotedPath(path) + ": " + reason;
}

}  // namespace

PartEnd ReadCsvPart(std::size_t part, Recording& recording, ReadingProgress& progress,
                    const JoinCheck& joinCheck, std::string& message) {
    RecordingPart& info = recording.parts[part];
    const std::string path = info.path;
    BlockLineReader reader(kLongestCsvLine);
    std::string reason;
    if (!reader.Open(path, reason)) {
        message = "cannot open " + QuotedPath(path) + ": " + reason;
        return PartEnd::CannotOpen;
    }
    // With 500 rows from earlier parts and 620 after this one, info.rows becomes 120 and joinCheck
    // gets stampMs[500].
    const std::size_t firstRow = recording.Rows();
    const auto check = [&] { return progress.Check(reader.BytesRead(), recording.Rows()); };
    reader.SetBlockCallback(check);
    const PartEnd end = ParseLines(reader, part, recording, check);
    if (end == PartEnd::ReadError) {
        message = CannotRead(path, reader.ReadError());
    }
    // Rows appended before a cancel or read error stay in the recording, while the counts in info
    // are left as they were.
    if (end != PartEnd::Done) {
        return end;
    }
    info.rows = recording.Rows() - firstRow;
    info.lines = reader.LinesGiven();
    info.bytesRead = reader.LineEndOffset();
    info.incompleteLastLine = reader.EndsInsideLine();
    // Without a new row, firstRow would index past the end of stampMs.
    if (info.rows > 0 && joinCheck) {
        message = joinCheck(recording.stampMs[firstRow]);
        if (!message.empty()) {
            return PartEnd::DoNotJoin;
        }
    }
    return PartEnd::Done;
}

}  // namespace velmora
