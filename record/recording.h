#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "column_allocator.h"

namespace velmora {

// The 21 measured values of a row, in the file's column order.
enum RecordedValue : std::size_t {
    kAccX,
    kAccY,
    kAccZ,
    kFreX,
    kFreY,
    kFreZ,
    kVelX,
    kVelY,
    kVelZ,
    kDispX,
    kDispY,
    kDispZ,
    kDcX,
    kDcY,
    kDcZ,
    kAcX,
    kAcY,
    kAcZ,
    kVpX,
    kVpY,
    kVpZ,
    kRecordedValueCount
};

// The column's name as the header line writes it, without its unit: "xAcc", "zVp".
std::string_view RecordedValueName(std::size_t value);
// The unit of a column: acceleration columns (Acc, Dc, Ac, Vp) take the unit in force.
std::string_view RecordedValueUnit(std::size_t value, bool unitIsG);

// From this row on, the values are in this unit (a header line stood above it).
struct UnitRun {
    std::size_t firstRow = 0;
    bool unitIsG = true;
};

// A line that held no readable row.
struct BadLine {
    std::size_t part = 0;    // index into Recording::parts
    std::uint64_t line = 0;  // 1-based line number in that file
    std::string reason;      // "21 fields, 23 expected", "field 5 (yFre) is not a number: 'x'"
};

// A row whose time stamp lies before the row above it (the clock was set back, summer
// time ended). The time axis runs on through it; see Recording::seconds.
struct BackwardStep {
    std::size_t row = 0;
    std::int64_t milliseconds = 0;  // how far the clock went back
};

// One file of the recording, in the order joined.
struct RecordingPart {
    std::string path;
    std::string model;  // from a recorder's file name "<model>_<time>.csv"; or empty
    std::size_t firstRow = 0;
    std::size_t rows = 0;
    std::uint64_t lines = 0;      // complete lines read, header lines included
    std::uint64_t bytesRead = 0;  // up to the end of its last complete line
    // The file ended inside a line (it is still being written, or was cut): that line was
    // not read. Its number is lines + 1.
    bool incompleteLastLine = false;
};

// What a traffic log gave: frames = published + miscount.
struct TrafficCounts {
    std::int64_t frames = 0;
    std::int64_t published = 0;
    std::int64_t miscount = 0;
};

// A recording read into column arrays, one entry per row in time order.
struct Recording {
    // The 21 measured values, a column each (RecordedValue), in the unit of their row.
    std::array<Column<double>, kRecordedValueCount> values;
    // Field 22: the output rate as measured while recording ("0" in its first second).
    Column<float> outputRateHz;
    // The row time stamps as written (local time), in milliseconds from 1970-01-01
    // 00:00:00 of that same clock: no time zone is applied, so formatting one as UTC gives
    // back the written time. Empty for a traffic log, which has no time stamps.
    Column<std::int64_t> stampMs;
    // The time axis: seconds from the first row, never decreasing. A row whose stamp goes
    // back is placed one row interval after the row above it (BackwardStep); the rows
    // after it keep their spacing. A traffic log's rows are index / assumed rate.
    Column<double> seconds;
    // The unit of each stretch of rows; the first run starts at row 0.
    std::vector<UnitRun> units;
    // Rows that follow a gap in time (the rows around it are not to be joined).
    std::vector<std::size_t> gapRows;
    std::vector<BackwardStep> backwardSteps;
    // Lines that held no readable row: all of them counted, the first few kept.
    std::uint64_t badLineCount = 0;
    std::vector<BadLine> badLines;
    std::vector<RecordingPart> parts;
    bool fromTrafficLog = false;
    double assumedRateHz = 0;  // a traffic log's rows are this far apart
    TrafficCounts traffic;

    static constexpr std::size_t kKeptBadLines = 20;

    std::size_t Rows() const { return values[kAccX].size(); }
    bool UnitIsGAt(std::size_t row) const;
    // The median of the non-zero output rate fields (0 when there is none).
    double MedianOutputRateHz() const;
    // Rows per second over the stretches between gaps, from the time axis (0 with fewer
    // than two rows in one stretch).
    double RowRateHz() const;
};

// What a person is told about a reading, one sentence each; empty when there is nothing
// to say: "3 rows could not be read: line 1042 (…), line 1043 (…), line 2001 (…)",
// the clock going back, a last line left out as incomplete, a traffic log's rejected
// frames. Lines are named with their file when the recording has several.
std::vector<std::string> ReadingNotes(const Recording& recording);

}  // namespace velmora
