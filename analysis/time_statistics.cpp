#include "time_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

TimeStatistics MeasureTimeStatistics(const double* samples, size_t count) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TimeStatistics stats;
    stats.count = count;
    if (count == 0) {
        stats.mean = stats.rms = stats.peak = stats.peakToPeak = nan;
        stats.crestFactor = stats.kurtosis = nan;
        return stats;
    }
    double sum = 0;
    double squares = 0;
    double lowest = samples[0];
    double highest = samples[0];
    for (size_t i = 0; i < count; ++i) {
        const double x = samples[i];
        sum += x;
        squares += x * x;
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
    }
    const double n = static_cast<double>(count);
    stats.mean = sum / n;
    stats.rms = std::sqrt(squares / n);
    stats.peak = std::max(std::abs(lowest), std::abs(highest));
    stats.peakToPeak = highest - lowest;
    stats.crestFactor = stats.rms > 0 ? stats.peak / stats.rms : nan;
    // Central moments in a second pass: a large mean would swamp them in one.
    double m2 = 0;
    double m4 = 0;
    for (size_t i = 0; i < count; ++i) {
        const double d = (samples[i] - stats.mean) * (samples[i] - stats.mean);
        m2 += d;
        m4 += d * d;
    }
    m2 /= n;
    m4 /= n;
    // A spread within rounding of the mean is a constant series, as scipy judges it.
    const double rounding = 1e-15 * stats.mean;
    stats.kurtosis = m2 > rounding * rounding ? m4 / (m2 * m2) : nan;
    return stats;
}

}  // namespace velmora
