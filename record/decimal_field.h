#pragma once

namespace velmora {

// Reads the decimal number that fills [begin, end) exactly ("-0.012345", "50.000", "1000",
// and also "1e+20", "inf", "nan"). The value is the nearest double to the text, as
// strtod gives it. False when the text is empty, holds anything else or is out of range.
[[nodiscard]] bool ParseDecimalField(const char* begin, const char* end, double& value);

// Reads the number of a field that begins at `begin` and ends at the first `separator`
// or at `end`, as ParseDecimalField. Returns where the field ends (at the separator or
// `end`), or nullptr when the field is not a number.
const char* ParseDecimalUntil(const char* begin, const char* end, char separator, double& value);

}  // namespace velmora
