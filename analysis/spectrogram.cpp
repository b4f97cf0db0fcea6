/*
 * Cuts a signal into segments, takes the power of one segment at a time and reads it through a
 * Spectrum in the chosen scaling, giving one row of the map per segment. The final step is settled
 * before the map is filled, because the row count, timeStep and sample offsets must all agree with
 * it. Too many segments are thinned by widening the step, so the bin width stays as fitted.
 */
#include "spectrogram.h"

#include <algorithm>
#include <cmath>

#include "segment_power.h"

namespace velmora {

Spectrogram MakeSpectrogram(const double* samples, size_t count, double rate,
                            const SegmentOptions& options, Scaling scaling, size_t maxValues) {
    Spectrogram map;
    const SegmentOptions fitted = FitSegments(options, count);
    size_t segments = SegmentCount(fitted, count);
    if (segments == 0 || !(rate > 0) || !std::isfinite(rate)) {
        return map;
    }
    size_t step = fitted.length - fitted.overlap;
    const size_t bins = fitted.length / 2 + 1;
    const size_t maxSegments = std::max<size_t>(maxValues / bins, 1);
    if (segments > maxSegments) {
        // Fewer segments over the same span, further apart.
        const size_t span = count - fitted.length;
        // The division rounds up so the count cannot pass maxSegments: a span of 1000 with 4
        // allowed gives step 334 and 3 segments, at 0, 334 and 668. A step of span + 1 leaves just
        // the first.
        step = maxSegments == 1 ? span + 1 : (span + maxSegments - 2) / (maxSegments - 1);
        segments = span / step + 1;
    }
    SegmentPower segmentPower(fitted.length, fitted.window, fitted.detrend);
    map.segments = segments;
    map.bins = bins;
    map.segmentLength = fitted.length;
    map.binWidth = rate / static_cast<double>(fitted.length);
    map.firstTime = static_cast<double>(fitted.length) / 2 / rate;
    map.timeStep = static_cast<double>(step) / rate;
    map.values.assign(segments * bins, 0.0);
    std::vector<double> power(bins);
    for (size_t s = 0; s < segments; ++s) {
        // Accumulate adds to the buffer, so without clearing, a row would include the rows before
        // it.
        std::fill(power.begin(), power.end(), 0.0);
        segmentPower.Accumulate(samples + s * step, power.data());
        const Spectrum spectrum(power, fitted.length, rate, fitted.window,
                                segmentPower.noiseBandwidth());
        double* row = map.values.data() + s * bins;
        for (size_t k = 0; k < bins; ++k) {
            row[k] = spectrum.Value(k, scaling);
        }
    }
    return map;
}

}  // namespace velmora
