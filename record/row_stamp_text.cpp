#include "row_stamp_text.h"

namespace velmora {
namespace {

// A decimal number of 1 to `maxDigits` digits ended by `separator` (or by the end of the
// text when `separator` is 0). Moves `at` past the separator.
bool TakeNumber(std::string_view text, std::size_t& at, int maxDigits, char separator,
                int& number) {
    number = 0;
    int digits = 0;
    while (at < text.size() && static_cast<unsigned>(text[at] - '0') < 10) {
        if (++digits > maxDigits) {
            return false;
        }
        number = number * 10 + (text[at] - '0');
        ++at;
    }
    if (digits == 0) {
        return false;
    }
    if (separator == 0) {
        return true;
    }
    if (at >= text.size() || text[at] != separator) {
        return false;
    }
    ++at;
    return true;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
    // Counting years from March moves the leap day to the end of the year.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

std::optional<std::int64_t> ParseRowStamp(std::string_view text) {
    if (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    std::size_t at = 0;
    int year, month, day, hour, minute, second, millisecond;
    if (!TakeNumber(text, at, 4, '-', year) || !TakeNumber(text, at, 2, '-', month) ||
        !TakeNumber(text, at, 2, ' ', day) || !TakeNumber(text, at, 2, ':', hour) ||
        !TakeNumber(text, at, 2, ':', minute) || !TakeNumber(text, at, 2, '\'', second) ||
        !TakeNumber(text, at, 3, 0, millisecond) || at != text.size()) {
        return std::nullopt;
    }
    // Second 60 is a leap second as the C library may give it.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 60) {
        return std::nullopt;
    }
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return ((days * 24 + hour) * 60 + minute) * std::int64_t{60000} + second * 1000 + millisecond;
}

}  // namespace velmora
