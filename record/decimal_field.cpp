#include "decimal_field.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace velmora {
namespace {

// Powers of ten that a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactIntegers = std::uint64_t{1} << 53;

// The recorder's own texts ("%.6f", "%.3f", integers): the digits as one integer below
// 2^53 and a power of ten are both exact, so one division rounds once, to the nearest
// double, as strtod does. Returns where the digits end, or nullptr when the text is not
// of that plain form (an exponent, many digits) and takes the general way.
const char* ParsePlainDecimal(const char* p, const char* end, double& value) {
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t digits = 0;
    int count = 0;
    int fraction = 0;
    for (; p != end && static_cast<unsigned>(*p - '0') < 10; ++p, ++count) {
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
    if (p != end && *p == '.') {
        for (++p; p != end && static_cast<unsigned>(*p - '0') < 10; ++p, ++count, ++fraction) {
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
        }
    }
    if (count == 0 || count > 19 || digits >= kExactIntegers || fraction > 22) {
        return nullptr;
    }
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[fraction];
    value = negative ? -magnitude : magnitude;
    return p;
}

bool ParseGeneral(const char* begin, const char* end, double& value) {
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

bool ParseDecimalField(const char* begin, const char* end, double& value) {
    return ParsePlainDecimal(begin, end, value) == end || ParseGeneral(begin, end, value);
}

const char* ParseDecimalUntil(const char* begin, const char* end, char separator, double& value) {
    const char* const plainEnd = ParsePlainDecimal(begin, end, value);
    if (plainEnd != nullptr && (plainEnd == end || *plainEnd == separator)) {
        return plainEnd;
    }
    const void* found = std::memchr(begin, separator, static_cast<std::size_t>(end - begin));
    const char* const fieldEnd = found != nullptr ? static_cast<const char*>(found) : end;
    return ParseGeneral(begin, fieldEnd, value) ? fieldEnd : nullptr;
}

}  // namespace velmora
