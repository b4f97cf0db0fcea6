#pragma once

#include <cstddef>
#include <vector>

namespace velmora {

// The lowest and highest value drawn in one pixel column; both NaN where the column has
// no value (values that are NaN are skipped).
struct MinMax {
    double min;
    double max;
};

// `columns` columns over the rows of a series: column c covers rows
// [c * count / columns, (c + 1) * count / columns), and at least the first of them, so
// with fewer rows than columns a row spans several columns. Nothing for no rows.
[[nodiscard]] std::vector<MinMax> MinMaxEnvelope(const double* values, size_t count,
                                                 size_t columns);

// `columns` columns over the time span [from, to): column c covers times
// [from + c * w, from + (c + 1) * w), w = (to - from) / columns. `times` ascend; rows
// outside the span are left out. A column no row falls into stays NaN, so gaps in the
// recording stay gaps.
[[nodiscard]] std::vector<MinMax> MinMaxEnvelopeOverTime(const double* times, const double* values,
                                                         size_t count, double from, double to,
                                                         size_t columns);

}  // namespace velmora
