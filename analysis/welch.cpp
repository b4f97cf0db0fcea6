/*
 * Averages the powers of overlapping segments into one spectrum, with the periodogram as the case
 * of a single segment. Options must pass through FitSegments before SegmentCount, which divides by
 * the step and relies on the overlap being below the length.
 */
#include "welch.h"

#include <cmath>
#include <vector>

#include "segment_power.h"

namespace velmora {

SegmentOptions FitSegments(SegmentOptions options, size_t count) {
    if (options.length > count) {
        options.length = count;
    }
    // Compared with the length already cut: 1024 with overlap 512 on 300 samples becomes 300 with
    // overlap 299, a step of 1 and a single segment.
    if (options.length > 0 && options.overlap >= options.length) {
        options.overlap = options.length - 1;
    }
    return options;
}

size_t SegmentCount(const SegmentOptions& fitted, size_t count) {
    if (fitted.length == 0 || count < fitted.length) {
        return 0;
    }
    // For 2500 samples, length 1024 and overlap 512, this is 1476 / 512 + 1 = 3 segments; they end
    // at sample 2048 and the other 452 go unused.
    return (count - fitted.length) / (fitted.length - fitted.overlap) + 1;
}

Spectrum Welch(const double* samples, size_t count, double rate, const SegmentOptions& options) {
    const SegmentOptions fitted = FitSegments(options, count);
    const size_t segments = SegmentCount(fitted, count);
    if (segments == 0 || !(rate > 0) || !std::isfinite(rate)) {
        return {};
    }
    SegmentPower segmentPower(fitted.length, fitted.window, fitted.detrend);
    std::vector<double> power(segmentPower.bins(), 0.0);
    const size_t step = fitted.length - fitted.overlap;
    for (size_t s = 0; s < segments; ++s) {
        segmentPower.Accumulate(samples + s * step, power.data());
    }
    for (double& value : power) {
        value /= static_cast<double>(segments);
    }
    return Spectrum(std::move(power), fitted.length, rate, fitted.window,
                    segmentPower.noiseBandwidth());
}

Spectrum Periodogram(const double* samples, size_t count, double rate, WindowFunction window,
                     Detrend detrend) {
    // With count 0 the length is 0 too, so SegmentCount gives 0 and Welch returns an empty
    // spectrum.
    return Welch(samples, count, rate, SegmentOptions{count, 0, window, detrend});
}

}  // namespace velmora
