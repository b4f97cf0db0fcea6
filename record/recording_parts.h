#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recording_probe.h"

namespace velmora {

// What a recorder's file name "<model>_<YYYYmmddHHMMSS>.csv" tells: the model and the
// local time the file was begun, in milliseconds as ParseRowStamp counts them.
struct RecordFileName {
    std::string model;
    std::int64_t startMs = 0;
};
std::optional<RecordFileName> ParseRecordFileName(const std::string& path);

// Puts the files of one recording, given in any order, into time order: by their first
// row, or by the time in the name for a file with no row in its first block. False with a
// message when they cannot be one recording: a file given twice, a traffic log among
// them, recorder's names of different models, a file whose place in time is unknown.
[[nodiscard]] bool OrderRecordingParts(std::vector<RecordingProbe>& parts, std::string& message);

// Why the part at `nextPath`, whose first row is stamped `nextFirstMs`, cannot follow the
// part at `previousPath` whose last row is stamped `previousLastMs`: it begins before
// that part ends (two recordings at once), or more than `largestGapSeconds` after it.
// Empty when it can.
std::string PartJoinProblem(const std::string& previousPath, std::int64_t previousLastMs,
                            const std::string& nextPath, std::int64_t nextFirstMs,
                            double largestGapSeconds);

}  // namespace velmora
