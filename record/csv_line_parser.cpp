/*
 * Sorts a CSV line into one of two known headers, a data row or a bad line. ParseCsvLine makes one
 * pass over the fields and stops at the first failure; only then does WhatIsWrong go over the line
 * again for a reason, so good rows pay nothing for messages. A carriage return at the line's end
 * is dropped first, so both kinds of line ending are read alike.
 */
#include "csv_line_parser.h"

#include <algorithm>
#include <cstring>

#include "csv_row.h"
#include "decimal_field.h"
#include "quoted_text.h"
#include "row_stamp_text.h"

namespace velmora {
namespace {

constexpr std::size_t kFieldCount = kRecordedValueCount + 2;

// Drops the last character unchecked, because the lines compared with a header have already lost
// their line feed.
std::string_view WithoutLineFeed(std::string_view header) {
    return header.substr(0, header.size() - 1);
}

std::string FieldName(std::size_t field) {
    const std::string number = "field " + std::to_string(field + 1);
    if (field < kRecordedValueCount) {
        return number + " (" + std::string(RecordedValueName(field)) + ")";
    }
    return number + (field == kRecordedValueCount ? " (Output)" : " (Time)");
}

// Why a line is not a row; only called for lines that failed.
std::string WhatIsWrong(std::string_view line) {
    // This test comes first because an empty view may have a null data(), which memchr must not be
    // given.
    if (line.empty()) {
        return "empty line";
    }
    if (std::memchr(line.data(), '\0', line.size()) != nullptr) {
        return "holds NUL bytes";
    }
    std::size_t fields = 1;
    for (const char c : line) {
        fields += c == ',' ? 1 : 0;
    }
    if (fields != kFieldCount) {
        return std::to_string(fields) + " fields, " + std::to_string(kFieldCount) + " expected";
    }
    std::size_t start = 0;
    for (std::size_t field = 0; field < kFieldCount; ++field) {
        // No comma follows the last field; find then returns npos, which min turns into the line's
        // end.
        const std::size_t comma = std::min(line.find(',', start), line.size());
        const std::string_view text = line.substr(start, comma - start);
        double number = 0;
        if (field < kFieldCount - 1 &&
            !ParseDecimalField(text.data(), text.data() + text.size(), number)) {
            return FieldName(field) + " is not a number: " + QuotedText(text);
        }
        if (field == kFieldCount - 1 && !ParseRowStamp(text)) {
            return FieldName(field) + " is not a time stamp: " + QuotedText(text);
        }
        start = comma + 1;
    }
    // Reached when each field passes here on its own although ParseCsvLine refused the line.
    return "not a row";
}

}  // namespace

bool IsCsvHeaderLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line == WithoutLineFeed(kHeaderG) || line == WithoutLineFeed(kHeaderMs2);
}

// The row is filled as fields are read, so after Bad it may hold part of the line; reason is
// written for Bad alone.
CsvLineKind ParseCsvLine(std::string_view line, ParsedRow& row, std::string& reason) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (!line.empty() && line.front() == 'x') {
        if (line == WithoutLineFeed(kHeaderG)) {
            return CsvLineKind::HeaderG;
        }
        if (line == WithoutLineFeed(kHeaderMs2)) {
            return CsvLineKind::HeaderMs2;
        }
    }
    const char* p = line.data();
    const char* const end = p + line.size();
    bool ok = true;
    double rate = 0;
    for (std::size_t field = 0; ok && field <= kRecordedValueCount; ++field) {
        double& value = field < kRecordedValueCount ? row.values[field] : rate;
        const char* const fieldEnd = ParseDecimalUntil(p, end, ',', value);
        // Stopping at the end means the comma is missing: the values and the rate must each be
        // followed by another field.
        ok = fieldEnd != nullptr && fieldEnd != end;
        p = ok ? fieldEnd + 1 : p;
    }
    if (ok) {
        // The stamp holds no comma, so a 24th field fails here too.
        const auto stampMs = ParseRowStamp({p, static_cast<std::size_t>(end - p)});
        ok = stampMs.has_value();
        row.stampMs = stampMs.value_or(0);
        row.outputRateHz = static_cast<float>(rate);
    }
    if (!ok) {
        reason = WhatIsWrong(line);
        return CsvLineKind::Bad;
    }
    return CsvLineKind::Row;
}

}  // namespace velmora
