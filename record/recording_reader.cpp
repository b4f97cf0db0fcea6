/*
 * Turns one or more files into a single Recording, or into an outcome with a message and no rows.
 * Every file is probed first, then the parts are put in time order and the decoding and total size
 * are checked, so most refusals come before any file is read in full. The parts are then read one
 * after another into the same Recording, while the time axis and the progress run on across them.
 * A CSV part must also fit behind the last row read so far.
 */
#include "recording_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "part_reading.h"
#include "protocol/sensor_types.h"
#include "recording_parts.h"
#include "recording_probe.h"

namespace velmora {
namespace {

// Two decimals: 1610612736 bytes give "1.50 GiB".
std::string GiB(std::uint64_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f GiB", static_cast<double>(bytes) / (1u << 30));
    return text;
}

// What is wrong with a traffic log's decoding; empty when nothing is.
std::string DecodingProblem(const TrafficLogDecoding& decoding) {
    if (decoding.protocolIndex < kTazu68 || decoding.protocolIndex > kModbus04) {
        return "unknown protocol";
    }
    if (decoding.modelIndex < kVT5100 || decoding.modelIndex > kVT5400) {
        return "unknown model";
    }
    // NaN compares false with everything and would pass the second test, so finiteness is tested
    // as well.
    if (!std::isfinite(decoding.assumedRateHz) || decoding.assumedRateHz <= 0) {
        return "the assumed output rate must be above 0 Hz";
    }
    return {};
}

// Room for the rows the files are likely to hold, guessed from the first block's lines;
// what is reserved and never filled takes no memory.
void ReserveRows(Recording& recording, const RecordingProbe& first, std::uint64_t totalBytes) {
    constexpr double kShortestRow = 60;  // 23 one-digit fields and a stamp
    // The floor keeps a first block full of very short lines from inflating the guess.
    const double lineBytes = std::max(first.bytesPerLine, kShortestRow);
    // Two percent and 64 rows are added on top: 600000 bytes at 60 bytes a line give 10000 rows,
    // so about 10264 are reserved.
    const auto rows =
        static_cast<std::size_t>(static_cast<double>(totalBytes) / lineBytes * 1.02) + 64;
    for (auto& column : recording.values) {
        column.reserve(rows);
    }
    recording.outputRateHz.reserve(rows);
    recording.stampMs.reserve(rows);
    recording.seconds.reserve(rows);
}

RecordingReadResult Read(const std::vector<std::string>& paths,
                         const RecordingReadOptions& options) {
    RecordingReadResult result;
    // Drops the rows read so far, then moves the result out. The references to the recording held
    // further down are stale after that, so each call must be returned at once.
    const auto fail = [&result](ReadOutcome outcome, std::string message) {
        result.outcome = outcome;
        result.message = std::move(message);
        result.recording = Recording();
        return std::move(result);
    };
    if (paths.empty()) {
        return fail(ReadOutcome::BadRequest, "no file given");
    }
    std::vector<RecordingProbe> probes(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ReadOutcome outcome = ReadOutcome::Done;
        std::string message;
        if (!ProbeRecordingFile(paths[i], probes[i], outcome, message)) {
            return fail(outcome, message);
        }
    }
    std::string message;
    // Sorts the probes in place. From here on their order is that of time, while `paths` keeps the
    // order of the caller.
    if (probes.size() > 1 && !OrderRecordingParts(probes, message)) {
        return fail(ReadOutcome::PartsDoNotJoin, message);
    }
    // The ordering step refuses a traffic log among several files, so when this is true there is
    // one file and paths[0] names it.
    const bool trafficLog = probes[0].kind == RecordingFileKind::TrafficLog;
    if (trafficLog && !options.trafficLog) {
        return fail(ReadOutcome::NeedsDecoding,
                    QuotedPath(paths[0]) +
                        " is a traffic log: its protocol, model and address are needed to "
                        "decode it");
    }
    if (trafficLog && !DecodingProblem(*options.trafficLog).empty()) {
        return fail(ReadOutcome::BadRequest, "cannot decode " + QuotedPath(paths[0]) + ": " +
                                                 DecodingProblem(*options.trafficLog));
    }
    std::uint64_t totalBytes = 0;
    for (const RecordingProbe& probe : probes) {
        totalBytes += probe.size;
    }
    // A total exactly at the limit is still read.
    if (totalBytes > options.largestTotalBytes) {
        const std::string what = probes.size() == 1
                                     ? QuotedPath(probes[0].path) + " is "
                                     : "the " + std::to_string(probes.size()) + " files are ";
        return fail(ReadOutcome::TooLarge, what + GiB(totalBytes) + ": recordings over " +
                                               GiB(options.largestTotalBytes) +
                                               " in all are not opened");
    }

    Recording& recording = result.recording;
    // The guess takes each line for one row, which suits CSV files.
    if (!trafficLog) {
        ReserveRows(recording, probes[0], totalBytes);
    }
    ReadingProgress progress(options, totalBytes);
    TimeAxisBuilder timeAxis(recording, options.gaps);
    std::uint64_t bytesBefore = 0;
    std::string previousPath;  // the last part that had rows
    for (std::size_t part = 0; part < probes.size(); ++part) {
        const std::string& path = probes[part].path;
        const auto name = ParseRecordFileName(path);
        // The entry is added before reading, with the row count so far, because the row count of
        // this part is looked up in it afterwards. A file name the recorder did not write leaves
        // the model empty.
        recording.parts.push_back({path, name ? name->model : std::string(), recording.Rows()});
        progress.StartFile(bytesBefore);
        PartEnd end = PartEnd::Done;
        if (trafficLog) {
            end = ReadTrafficLog(*options.trafficLog, recording, progress, message);
        } else {
            // Handed to the CSV reading to judge the part by its first stamp. While no row has
            // been read there is nothing to join to, and the empty string accepts the part.
            const auto joinCheck = [&](std::int64_t firstStampMs) {
                return timeAxis.Empty()
                           ? std::string()
                           : PartJoinProblem(previousPath, timeAxis.LastStampMs(), path,
                                             firstStampMs, options.largestPartGapSeconds);
            };
            end = ReadCsvPart(part, recording, progress, joinCheck, message);
            // Must follow each part, since the join check of the next one asks the time axis for
            // the last stamp.
            timeAxis.Extend();
        }
        switch (end) {
            case PartEnd::Done:
                break;
            case PartEnd::Cancelled:
                return fail(ReadOutcome::Cancelled, "cancelled");
            case PartEnd::CannotOpen:
                return fail(ReadOutcome::CannotOpen, message);
            case PartEnd::DoNotJoin:
                return fail(ReadOutcome::PartsDoNotJoin, message);
            case PartEnd::ReadError:
                return fail(ReadOutcome::ReadFailed, message);
        }
        // A part without rows is not a neighbour. With rows in A and C but none in B, C is
        // compared with the last stamp of A, and the message has to name A.
        if (recording.parts.back().rows > 0) {
            previousPath = path;
        }
        bytesBefore += probes[part].size;
    }
    // A Done recording has at least one unit entry, even when reading added none.
    if (recording.units.empty()) {
        recording.units.push_back({0, true});
    }
    // One last check with the bytes of all files counted: a cancel set after the last block still
    // ends in Cancelled and drops the rows.
    progress.StartFile(totalBytes);
    if (!progress.Check(0, recording.Rows())) {
        return fail(ReadOutcome::Cancelled, "cancelled");
    }
    result.outcome = ReadOutcome::Done;
    return result;
}

}  // namespace

RecordingReadResult ReadRecording(const std::vector<std::string>& paths,
                                  const RecordingReadOptions& options) {
    try {
        return Read(paths, options);
    } catch (const std::bad_alloc&) {
        // The half-filled recording was destroyed when the exception left Read, so its memory is
        // free again before this message is built.
        RecordingReadResult result;
        result.outcome = ReadOutcome::ReadFailed;
        result.message = "not enough memory to read the recording";
        return result;
    }
}

}  // namespace velmora
