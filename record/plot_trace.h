#pragma once

#include <cstddef>
#include <vector>

#include "record/recording_analysis.h"

namespace velmora {

// The points a chart draws for one series over a span of time: every row while the span
// holds few enough of them, otherwise the lowest and highest value of each pixel column
// (two points per column, drawn as one upright line), so a million rows cost a few
// thousand points. Between runs of rows (a gap in the recording) stands a point whose
// value is NaN, which breaks the line.
struct PlotTrace {
    std::vector<double> keys;    // seconds
    std::vector<double> values;  // NaN at a break
    bool envelope = false;       // min/max per column rather than every row
};

// `columns`: the pixel columns the span [from, to] is drawn over.
[[nodiscard]] PlotTrace MakePlotTrace(const double* seconds, const double* values,
                                      const std::vector<RowRange>& runs, double from, double to,
                                      std::size_t columns);

}  // namespace velmora
