#include "spectrogram.h"

#include <algorithm>
#include <cmath>

#include "segment_power.h"

namespace velmora {

Spectrogram MakeSpectrogram(const double* samples, size_t count, double rate,
                            const SegmentOptions& options, Scaling scaling) {
    Spectrogram map;
    const SegmentOptions fitted = FitSegments(options, count);
    const size_t segments = SegmentCount(fitted, count);
    if (segments == 0 || !(rate > 0) || !std::isfinite(rate)) {
        return map;
    }
    SegmentPower segmentPower(fitted.length, fitted.window, fitted.detrend);
    const size_t step = fitted.length - fitted.overlap;
    map.segments = segments;
    map.bins = segmentPower.bins();
    map.segmentLength = fitted.length;
    map.binWidth = rate / static_cast<double>(fitted.length);
    map.firstTime = static_cast<double>(fitted.length) / 2 / rate;
    map.timeStep = static_cast<double>(step) / rate;
    map.values.assign(segments * map.bins, 0.0);
    std::vector<double> power(map.bins);
    for (size_t s = 0; s < segments; ++s) {
        std::fill(power.begin(), power.end(), 0.0);
        segmentPower.Accumulate(samples + s * step, power.data());
        const Spectrum spectrum(power, fitted.length, rate, fitted.window,
                                segmentPower.noiseBandwidth());
        double* row = map.values.data() + s * map.bins;
        for (size_t k = 0; k < map.bins; ++k) {
            row[k] = spectrum.Value(k, scaling);
        }
    }
    return map;
}

}  // namespace velmora
