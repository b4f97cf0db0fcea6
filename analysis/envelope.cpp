/*
 * Reduces a series to one lowest and highest value per pixel column, by row number or by time.
 * Both ways pick a half-open range of rows for each column and leave the NaN handling to Span.
 */
#include "envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Comparisons with NaN are false, so NaN values change nothing.
MinMax Span(const double* values, size_t begin, size_t end) {
    double low = kInfinity;
    double high = -kInfinity;
    for (size_t i = begin; i < end; ++i) {
        low = values[i] < low ? values[i] : low;
        high = values[i] > high ? values[i] : high;
    }
    // With no usable value low is still +infinity and high -infinity, which gives the NaN pair.
    return low <= high ? MinMax{low, high} : MinMax{kNaN, kNaN};
}

}  // namespace

std::vector<MinMax> MinMaxEnvelope(const double* values, size_t count, size_t columns) {
    std::vector<MinMax> envelope;
    if (count == 0 || columns == 0) {
        return envelope;
    }
    envelope.reserve(columns);
    for (size_t c = 0; c < columns; ++c) {
        // Multiplying before dividing spreads the remainder: 10 rows in 4 columns start at 0, 2, 5
        // and 7. With 3 rows in 6 columns, column 0 would end at 0, so the end is lifted to begin
        // + 1.
        const size_t begin = c * count / columns;
        const size_t end = std::max((c + 1) * count / columns, begin + 1);
        envelope.push_back(Span(values, begin, end));
    }
    return envelope;
}

std::vector<MinMax> MinMaxEnvelopeOverTime(const double* times, const double* values, size_t count,
                                           double from, double to, size_t columns) {
    std::vector<MinMax> envelope(columns, MinMax{kNaN, kNaN});
    // The negated comparison also catches NaN ends; the caller still gets its columns, filled with
    // NaN.
    if (columns == 0 || !(to > from)) {
        return envelope;
    }
    const double perColumn = static_cast<double>(columns) / (to - from);
    // The binary search needs ascending times. From here row only moves forward, so each row lands
    // in at most one column.
    size_t row = std::lower_bound(times, times + count, from) - times;
    for (size_t c = 0; c < columns && row < count; ++c) {
        // The column's end in time, exact at the last column.
        const double end = c + 1 == columns ? to : from + static_cast<double>(c + 1) / perColumn;
        const size_t begin = row;
        while (row < count && times[row] < end) {
            ++row;
        }
        if (row > begin) {
            envelope[c] = Span(values, begin, row);
        }
    }
    return envelope;
}

}  // namespace velmora
