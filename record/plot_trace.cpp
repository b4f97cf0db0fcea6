#include "plot_trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/envelope.h"

namespace velmora {

PlotTrace MakePlotTrace(const double* seconds, const double* values,
                        const std::vector<RowRange>& runs, double from, double to,
                        std::size_t columns) {
    PlotTrace trace;
    if (!(to > from) || columns == 0 || runs.empty()) {
        return trace;
    }
    const double columnsPerSecond = static_cast<double>(columns) / (to - from);
    const std::size_t rowsEnd = runs.back().end;
    // The row just outside each end is drawn too, so the line reaches the chart's edges.
    std::size_t first =
        static_cast<std::size_t>(std::lower_bound(seconds, seconds + rowsEnd, from) - seconds);
    std::size_t last =
        static_cast<std::size_t>(std::upper_bound(seconds, seconds + rowsEnd, to) - seconds);
    first = first > 0 ? first - 1 : 0;
    last = std::min(last + 1, rowsEnd);
    if (first >= last) {
        return trace;
    }
    // Every row when there are at most two a column; a column's min and max otherwise.
    trace.envelope = last - first > 2 * columns;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto run = std::upper_bound(runs.begin(), runs.end(), first,
                                [](std::size_t row, const RowRange& r) { return row < r.end; });
    bool firstRun = true;
    for (; run != runs.end() && run->begin < last; ++run) {
        const std::size_t begin = std::max(run->begin, first);
        const std::size_t end = std::min(run->end, last);
        if (end <= begin) {
            continue;
        }
        if (!firstRun) {
            trace.keys.push_back(seconds[begin]);
            trace.values.push_back(nan);
        }
        firstRun = false;
        const std::size_t count = end - begin;
        const double span = seconds[end - 1] - seconds[begin];
        const auto runColumns = static_cast<std::size_t>(std::ceil(span * columnsPerSecond)) + 1;
        if (!trace.envelope || count <= 2 * runColumns) {
            for (std::size_t row = begin; row < end; ++row) {
                trace.keys.push_back(seconds[row]);
                trace.values.push_back(values[row]);
            }
            continue;
        }
        // Columns by rows: within a run the rows come at an even pace, so each column's
        // rows are a share of the run's, and no column between them is ever empty.
        const std::vector<MinMax> envelope = MinMaxEnvelope(values + begin, count, runColumns);
        for (std::size_t c = 0; c < envelope.size(); ++c) {
            const std::size_t row = begin + c * count / runColumns;
            trace.keys.push_back(seconds[row]);
            trace.values.push_back(envelope[c].min);
            trace.keys.push_back(seconds[row]);
            trace.values.push_back(envelope[c].max);
        }
    }
    return trace;
}

}  // namespace velmora
