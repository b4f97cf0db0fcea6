#pragma once

#include <cstddef>

namespace velmora {

// Statistics of a series as given (take the mean off first for the vibration alone):
//   rms          sqrt(mean(x^2))
//   peak         max |x|
//   peakToPeak   max x - min x
//   crestFactor  peak / rms
//   kurtosis     Pearson's: mean((x - mean)^4) / mean((x - mean)^2)^2, 3 for normal noise
//                (scipy.stats.kurtosis(x, fisher=False), biased moments)
// NaN where a figure is undefined: everything for no samples, the crest factor of an
// all-zero series, the kurtosis of a constant one.
struct TimeStatistics {
    size_t count = 0;
    double mean = 0;
    double rms = 0;
    double peak = 0;
    double peakToPeak = 0;
    double crestFactor = 0;
    double kurtosis = 0;
};

[[nodiscard]] TimeStatistics MeasureTimeStatistics(const double* samples, size_t count);

}  // namespace velmora
