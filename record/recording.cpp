/*
 * Derives column names, units, rates and reader-facing notes from a Recording that is already
 * filled, without changing it. The unit and rate queries depend on units and gapRows being in
 * ascending row order. ReadingNotes is the entry to the text half: it decides which notes apply
 * and leaves the longer wording to the helpers, which name the first few cases and count the rest.
 */
#include "recording.h"

#include <algorithm>
#include <cstdio>

namespace velmora {
namespace {

// Indexed by RecordedValue, so the order must follow that enum. A name too few would still compile
// and leave an empty entry at the end.
constexpr std::string_view kValueNames[kRecordedValueCount] = {
    "xAcc",  "yAcc", "zAcc", "xFre", "yFre", "zFre", "xVel", "yVel", "zVel", "xDisp", "yDisp",
    "zDisp", "xDc",  "yDc",  "zDc",  "xAc",  "yAc",  "zAc",  "xVp",  "yVp",  "zVp"};

// Lines named in a note; the rest are counted only.
constexpr std::size_t kNamedLines = 5;

std::string Seconds(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

std::string FileName(const std::string& path) {
    const auto cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string LineName(const Recording& recording, const BadLine& bad) {
    std::string name;
    // The file is named only when several were joined; a part index outside the list drops the
    // name instead of reading past the end.
    if (recording.parts.size() > 1 && bad.part < recording.parts.size()) {
        name = FileName(recording.parts[bad.part].path) + " ";
    }
    return name + "line " + std::to_string(bad.line) + " (" + bad.reason + ")";
}

std::string BadLinesNote(const Recording& recording) {
    const std::uint64_t count = recording.badLineCount;
    std::string note =
        std::to_string(count) + (count == 1 ? " row" : " rows") + " could not be read: ";
    // badLines may hold fewer entries than badLineCount, so the remainder is taken from the count:
    // 30 bad lines with 20 kept name 5 and end in "and 25 more".
    const std::size_t named = std::min(recording.badLines.size(), kNamedLines);
    for (std::size_t i = 0; i < named; ++i) {
        note += (i == 0 ? "" : ", ") + LineName(recording, recording.badLines[i]);
    }
    if (count > named) {
        note += " and " + std::to_string(count - named) + " more";
    }
    return note;
}

std::string BackwardNote(const Recording& recording) {
    const std::size_t count = recording.backwardSteps.size();
    std::string note = "the time stamps go back " + std::to_string(count) +
                       (count == 1 ? " time" : " times") + " (clock set back or summer time): ";
    const std::size_t named = std::min(count, kNamedLines);
    for (std::size_t i = 0; i < named; ++i) {
        const BackwardStep& step = recording.backwardSteps[i];
        // Rows are stored from 0 but shown from 1: a step of 1500 ms at row 9 reads "row 10 by
        // 1.500 s".
        note += (i == 0 ? "" : ", ") + std::string("row ") + std::to_string(step.row + 1) + " by " +
                Seconds(static_cast<double>(step.milliseconds) / 1000.0);
    }
    if (count > named) {
        note += " and " + std::to_string(count - named) + " more";
    }
    return note + "; the time axis runs on through them";
}

}  // namespace

std::string_view RecordedValueName(std::size_t value) {
    return value < kRecordedValueCount ? kValueNames[value] : std::string_view();
}

std::string_view RecordedValueUnit(std::size_t value, bool unitIsG) {
    // The range tests need the X, Y and Z enumerators of a quantity to stay adjacent. Whatever
    // falls through, an index past the last column included, gets the acceleration unit.
    if (value >= kFreX && value <= kFreZ) {
        return "Hz";
    }
    if (value >= kVelX && value <= kVelZ) {
        return "m/s";
    }
    if (value >= kDispX && value <= kDispZ) {
        return "m";
    }
    return unitIsG ? "g" : "m/s2";
}

bool Recording::UnitIsGAt(std::size_t row) const {
    // Finds the first run starting after the row; the one before it is in force. With runs at 0
    // and 100, row 99 steps back to the run at 0 and row 100 to the run at 100. With no run at or
    // before the row, the answer is g.
    const auto after =
        std::upper_bound(units.begin(), units.end(), row,
                         [](std::size_t r, const UnitRun& run) { return r < run.firstRow; });
    return after == units.begin() ? true : std::prev(after)->unitIsG;
}

double Recording::MedianOutputRateHz() const {
    std::vector<float> rates;
    rates.reserve(outputRateHz.size());
    for (const float rate : outputRateHz) {
        // Besides zeros this drops NaN, which would break the ordering that nth_element relies on.
        if (rate > 0) {
            rates.push_back(rate);
        }
    }
    if (rates.empty()) {
        return 0;
    }
    // An even count takes the upper of the two middle rates: 10, 20, 30, 40 gives 30. The
    // selection reorders its input, hence the copy, which leaves the column in row order.
    const auto middle = rates.begin() + static_cast<std::ptrdiff_t>(rates.size() / 2);
    std::nth_element(rates.begin(), middle, rates.end());
    return *middle;
}

double Recording::RowRateHz() const {
    double intervals = 0;
    double duration = 0;
    std::size_t start = 0;
    // Counts intervals, not rows, and skips the time across a gap. Seconds 0, 1, 2, 10, 11 with a
    // gap at row 3 give 2 + 1 intervals over 2 + 1 seconds, so 1 Hz. A stretch of one row adds
    // nothing, but start still moves on.
    auto addStretch = [&](std::size_t end) {  // rows [start, end)
        if (end > start + 1) {
            intervals += static_cast<double>(end - start - 1);
            duration += seconds[end - 1] - seconds[start];
        }
        start = end;
    };
    for (const std::size_t gap : gapRows) {
        addStretch(gap);
    }
    addStretch(seconds.size());
    return duration > 0 ? intervals / duration : 0;
}

std::vector<std::string> ReadingNotes(const Recording& recording) {
    std::vector<std::string> notes;
    if (recording.badLineCount > 0) {
        notes.push_back(BadLinesNote(recording));
    }
    if (!recording.backwardSteps.empty()) {
        notes.push_back(BackwardNote(recording));
    }
    for (const RecordingPart& part : recording.parts) {
        if (part.incompleteLastLine) {
            notes.push_back("the last line of " + FileName(part.path) + " (line " +
                            std::to_string(part.lines + 1) +
                            ") is incomplete and was left out: the file may still be being "
                            "written");
        }
    }
    if (recording.fromTrafficLog && recording.traffic.miscount > 0) {
        notes.push_back(std::to_string(recording.traffic.miscount) + " of " +
                        std::to_string(recording.traffic.frames) +
                        " frames were rejected (a bad checksum, or too short to decode)");
    }
    return notes;
}

}  // namespace velmora
