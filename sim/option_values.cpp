/*
 * Turns the text of command-line values into checked numbers and small structs, giving nothing or
 * false when the text is malformed or out of range. ParseNumber is the base: the probability,
 * signal, drift and window parsers cut out substrings, pass them to it and then apply their own
 * limits. An empty substring therefore fails there without a separate test.
 */
#include "option_values.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace velmora::sim {
namespace {

constexpr double kHighestFrequency = 100000;
constexpr double kHighestAmplitude = 1000;
constexpr double kHighestDriftFactor = 1000;

}  // namespace

std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // A leftover character means only part of the text was a number, so "12x" fails; the finite
    // check turns away "inf", "nan" and overflow such as "1e999".
    if (*end != '\0' || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<unsigned long long> ParseInteger(const std::string& text) {
    // strtoull accepts a minus sign and wraps the negated value, so "-1" would come back as the
    // largest integer.
    if (text.empty() || text[0] == '-' || text[0] == '+') {
        return std::nullopt;
    }
    char* end = nullptr;
    // strtoull leaves errno alone on success, so an old error would look like an overflow here.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ParseProbability(const std::string& text) {
    const auto value = ParseNumber(text);
    if (!value || *value < 0 || *value > 1) {
        return std::nullopt;
    }
    return value;
}

bool ParseSignal(const std::string& text, std::array<AxisSignal, 3>& axes) {
    // Work on a copy: a bad item late in the list leaves the caller's axes untouched.
    std::array<AxisSignal, 3> parsed = axes;
    size_t at = 0;
    while (at <= text.size()) {
        // The last item has no comma, so its end is the text's size and `at` then passes it,
        // ending the loop. Empty text or a trailing comma yields one empty item, which is
        // rejected.
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        const size_t equals = item.find('=');
        const size_t colon = item.find(':');
        if (equals != 1 || colon == std::string::npos || colon < equals) {
            return false;
        }
        const int axis = item[0] == 'x' ? 0 : item[0] == 'y' ? 1 : item[0] == 'z' ? 2 : -1;
        const auto frequency = ParseNumber(item.substr(2, colon - 2));
        const auto amplitude = ParseNumber(item.substr(colon + 1));
        if (axis < 0 || !frequency || !amplitude || *frequency < 0 ||
            *frequency > kHighestFrequency || *amplitude < 0 || *amplitude > kHighestAmplitude) {
            return false;
        }
        parsed[axis] = {*frequency, *amplitude};
        at = comma + 1;
    }
    axes = parsed;
    return true;
}

std::optional<AmplitudeDrift> ParseDrift(const std::string& text) {
    const size_t first = text.find(':');
    // A missing first colon is passed on as npos, so one test covers both.
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) {
        return std::nullopt;
    }
    const auto period = ParseNumber(text.substr(0, first));
    const auto low = ParseNumber(text.substr(first + 1, second - first - 1));
    const auto high = ParseNumber(text.substr(second + 1));
    if (!period || !low || !high || *period <= 0 || *low < 0 || *high < 0 ||
        *low > kHighestDriftFactor || *high > kHighestDriftFactor) {
        return std::nullopt;
    }
    return AmplitudeDrift{*period, *low, *high};
}

std::optional<TimeWindow> ParseTimeWindow(const std::string& text) {
    // The first dash splits, so a negative start leaves an empty first part and fails.
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        return std::nullopt;
    }
    const auto from = ParseNumber(text.substr(0, dash));
    const auto to = ParseNumber(text.substr(dash + 1));
    if (!from || !to || *from < 0 || *to <= *from) {
        return std::nullopt;
    }
    return TimeWindow{*from, *to};
}

}  // namespace velmora::sim
