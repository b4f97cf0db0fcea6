/*
 * Looks only at the first block of a file and decides whether it is a CSV recording, a traffic log
 * or neither. Checks run from the cheapest refusal to the costliest: open, empty, NUL bytes, no
 * line end, then the header line, and last the traffic log test. A file that passes gets its kind
 * and its bytes per line, and a CSV file also the stamp of its first readable row. Refusals leave
 * through Fail, which sets the outcome and the message together.
 */
#include "recording_probe.h"

#include <algorithm>
#include <cstring>

#include "block_line_reader.h"
#include "csv_line_parser.h"
#include "protocol/traffic_text.h"
#include "quoted_text.h"

namespace velmora {
namespace {

// Enough for the header line and many rows after it.
constexpr std::size_t kProbedBytes = std::size_t{256} << 10;

bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Returns false so that a caller can set both results and leave in one statement.
bool Fail(ReadOutcome kind, const std::string& text, ReadOutcome& outcome, std::string& message) {
    outcome = kind;
    message = text;
    return false;
}

// The first CSV row's stamp among the whole lines of `block` after its header line.
std::optional<std::int64_t> FirstStamp(std::string_view block) {
    ParsedRow row;
    std::string reason;
    // Starts at the line feed that ends the header, so the header itself is not parsed. In
    // "header\nrow1\nrow2" row1 is tried and row2 is not, since no line feed closes it.
    std::size_t at = block.find('\n');
    while (at != std::string_view::npos && at + 1 < block.size()) {
        const std::size_t end = block.find('\n', at + 1);
        if (end == std::string_view::npos) {
            break;  // the line goes on past the block, or the file ends inside it
        }
        // A line that does not parse as a row is passed over, so a damaged line does not hide the
        // stamp of the next one.
        if (ParseCsvLine(block.substr(at + 1, end - at - 1), row, reason) == CsvLineKind::Row) {
            return row.stampMs;
        }
        at = end;
    }
    return std::nullopt;
}

}  // namespace

bool ProbeRecordingFile(const std::string& path, RecordingProbe& probe, ReadOutcome& outcome,
                        std::string& message) {
    const std::string name = QuotedPath(path);
    BlockLineReader reader(kProbedBytes, kProbedBytes);
    std::string reason;
    if (!reader.Open(path, reason)) {
        return Fail(ReadOutcome::CannotOpen, "cannot open " + name + ": " + reason, outcome,
                    message);
    }
    probe.path = path;
    probe.size = reader.FileSize();
    std::string_view block = reader.FirstBlock();
    if (block.empty()) {
        return Fail(ReadOutcome::NotARecording, name + " is empty: not a recording", outcome,
                    message);
    }
    // The mark has to go before the header test, which would otherwise see three extra bytes in
    // front of the first field.
    if (block.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        block.remove_prefix(kByteOrderMark.size());
    }
    const std::size_t firstFeed = block.find('\n');
    // Without a line feed the whole block counts as the first line, so NUL bytes are reported
    // ahead of the missing line end.
    const std::string_view firstLine = block.substr(0, std::min(firstFeed, block.size()));
    if (std::memchr(firstLine.data(), '\0', firstLine.size()) != nullptr) {
        return Fail(ReadOutcome::NotARecording,
                    name + " holds binary data (NUL bytes): not a recording", outcome, message);
    }
    // The file fits in the block, so its only line really is unfinished; for a larger file the
    // line may end further on, which the next check words differently.
    if (firstFeed == std::string_view::npos && probe.size <= kProbedBytes) {
        return Fail(ReadOutcome::NotARecording,
                    name + " holds no complete line: not a recording (yet)", outcome, message);
    }
    if (firstFeed == std::string_view::npos) {
        return Fail(ReadOutcome::NotARecording,
                    name + " is not a recording: its first line does not end within " +
                        std::to_string(kProbedBytes >> 10) + " KiB",
                    outcome, message);
    }
    // At least one line feed was found above, so the division below is never by zero.
    const auto lines = static_cast<double>(std::count(block.begin(), block.end(), '\n'));
    probe.bytesPerLine = static_cast<double>(block.size()) / lines;
    if (IsCsvHeaderLine(firstLine)) {
        probe.kind = RecordingFileKind::Csv;
        probe.firstStampMs = FirstStamp(block);
        return true;
    }
    // A traffic log: the first line that is not blank holds hex bytes or markers.
    std::size_t at = 0;
    while (at < block.size()) {
        // A last line without a line feed reaches to the end of the block and is still judged.
        const std::size_t end = std::min(block.find('\n', at), block.size());
        const std::string_view line = block.substr(at, end - at);
        if (!IsBlankLine(line)) {
            if (std::memchr(line.data(), '\0', line.size()) == nullptr &&
                ReceivedBytesOfLine(line, nullptr)) {
                probe.kind = RecordingFileKind::TrafficLog;
                return true;
            }
            // Only the first line with text decides; later lines are not tried.
            break;
        }
        at = end + 1;
    }
    // The comma only chooses the message: such a text looks like a CSV file that lacks its header.
    if (firstLine.find(',') != std::string_view::npos) {
        return Fail(ReadOutcome::NotARecording,
                    name +
                        " is not a recording: its first line is not a header line "
                        "(xAcc(g),yAcc(g),... or xAcc(m/s2),...)",
                    outcome, message);
    }
    return Fail(ReadOutcome::NotARecording,
                name + " is neither a recording (it has no header line) nor a traffic log", outcome,
                message);
}

}  // namespace velmora
