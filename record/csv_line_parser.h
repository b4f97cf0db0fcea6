#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "recording.h"

namespace velmora {

// One row of a recording file, read.
struct ParsedRow {
    std::array<double, kRecordedValueCount> values{};
    float outputRateHz = 0;
    std::int64_t stampMs = 0;  // see ParseRowStamp
};

enum class CsvLineKind { Row, HeaderG, HeaderMs2, Bad };

// Reads one line of a recording file, given without its line feed (a CR before it is
// ignored): a header line of either unit, or a row of 23 fields. For a Bad line `reason`
// says what is wrong ("21 fields, 23 expected"); `row` is then unspecified.
CsvLineKind ParseCsvLine(std::string_view line, ParsedRow& row, std::string& reason);

// Whether a line (without its line feed, a CR allowed) is one of the two header lines.
bool IsCsvHeaderLine(std::string_view line);

}  // namespace velmora
