#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

// A row's time stamp "year-month-day hour:minute:second'millisecond " (no leading zeros,
// a trailing blank; read also without it) as milliseconds from 1970-01-01 00:00:00 of the
// clock it was written by. No time zone is applied: the stamp is local time as written.
// Nothing when the text is not such a stamp or names no real moment (month 13, 30 Feb).
std::optional<std::int64_t> ParseRowStamp(std::string_view text);

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, unsigned month, unsigned day);

}  // namespace velmora
