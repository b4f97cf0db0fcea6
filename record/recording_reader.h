#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "recording.h"
#include "time_axis_builder.h"

namespace velmora {

// How a traffic log ("Tx: …"/"Rx: …" lines, or bare hex bytes) is decoded: as
// `velmora-cli decode` does, with the window's receive machines and decoders.
struct TrafficLogDecoding {
    int protocolIndex = -1;  // ProtocolIndex: kTazu68, kModbus03, kModbus04
    int modelIndex = -1;     // ModelIndex
    std::uint8_t busAddress = 1;
    bool unitIsG = true;
    // A traffic log has no time stamps: its rows are 1 / assumedRateHz apart.
    double assumedRateHz = 0;
};

struct RecordingReadOptions {
    // Needed to read a traffic log; a CSV recording does not use it.
    std::optional<TrafficLogDecoding> trafficLog;
    // Called on the reading thread every few thousand rows and every block read:
    // the share of the bytes read (0 to 1) and the rows so far.
    std::function<void(double fraction, std::size_t rows)> progress;
    // Checked as often: once set, the reading ends with Cancelled.
    const std::atomic<bool>* cancel = nullptr;
    // Files larger than this in all are refused (the rows take about as much memory as
    // the file): 1 GiB, 25 rotated parts.
    std::uint64_t largestTotalBytes = std::uint64_t{1} << 30;
    // Parts of one recording follow each other within this many seconds.
    double largestPartGapSeconds = 60;
    GapRule gaps;
};

enum class ReadOutcome {
    Done,
    Cancelled,
    BadRequest,      // no file, or the traffic-log decoding is not valid
    CannotOpen,      // missing, unreadable, a folder, not a regular file
    NotARecording,   // empty, binary, a text without the header line
    NeedsDecoding,   // a traffic log, and no TrafficLogDecoding was given
    TooLarge,        // over largestTotalBytes
    PartsDoNotJoin,  // several files that are not the parts of one recording
    ReadFailed,      // a read error in the middle of a file
};

struct RecordingReadResult {
    ReadOutcome outcome = ReadOutcome::BadRequest;
    // Unless Done: what went wrong, naming the file ("'/data/x.csv' is empty: not a
    // recording"); "cancelled" for Cancelled.
    std::string message;
    // Only a Done reading gives rows; otherwise it is empty. See ReadingNotes for what
    // a person is to be told about a Done reading.
    Recording recording;

    bool Done() const { return outcome == ReadOutcome::Done; }
};

// Reads a recording: one CSV file the recorder wrote, or the rotated parts of one
// recording given in any order (joined in the order of their first time stamps, checked
// to be of one model and to follow each other), or one traffic log. Meant for a thread
// of its own; it touches nothing but its arguments.
[[nodiscard]] RecordingReadResult ReadRecording(const std::vector<std::string>& paths,
                                                const RecordingReadOptions& options = {});

}  // namespace velmora
