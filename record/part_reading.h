#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "reading_progress.h"
#include "recording.h"
#include "recording_reader.h"

namespace velmora {

// The end of reading one file into a recording.
enum class PartEnd { Done, Cancelled, CannotOpen, DoNotJoin, ReadError };

// Why a part whose first row is stamped `firstStampMs` cannot follow the rows before it
// (PartJoinProblem); empty when it can.
using JoinCheck = std::function<std::string(std::int64_t firstStampMs)>;

// Reads the rows of a CSV file (its first line a header line) into `recording` as its
// part `part` (recording.parts[part] names the path and takes the counts): values,
// output rates and stamps, unit runs and bad lines; the time axis is left to the caller.
// Unless Done, `message` says why.
PartEnd ReadCsvPart(std::size_t part, Recording& recording, ReadingProgress& progress,
                    const JoinCheck& joinCheck, std::string& message);

// Reads one traffic log (recording.parts[0]) through the receive machines into
// `recording`: a row per published measurement, placed 1 / assumedRateHz apart on the
// time axis. A line that is not hex is counted as a bad line and left out. Unless Done,
// `message` says why.
PartEnd ReadTrafficLog(const TrafficLogDecoding& decoding, Recording& recording,
                       ReadingProgress& progress, std::string& message);

// The longest line of either kind taken as a line; a longer one is a bad line.
inline constexpr std::size_t kLongestCsvLine = std::size_t{64} << 10;
inline constexpr std::size_t kLongestTrafficLine = std::size_t{1} << 20;

}  // namespace velmora
