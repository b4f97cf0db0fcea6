#include "peaks.h"

#include <algorithm>

#include "window_function.h"

namespace velmora {
namespace {

// The offset in [0, 0.5] bins at which a tone gives neighbour / peak = ratio.
double OffsetForRatio(WindowFunction window, size_t n, double ratio) {
    const auto ratioAt = [&](double d) {
        return WindowResponse(window, n, 1 - d) / WindowResponse(window, n, d);
    };
    if (ratio <= ratioAt(0)) {
        return 0;
    }
    if (ratio >= 1) {
        return 0.5;
    }
    // The ratio grows with the offset: halve the interval to a thousandth of a
    // millionth of a bin.
    double low = 0;
    double high = 0.5;
    while (high - low > 1e-9) {
        const double middle = (low + high) / 2;
        (ratioAt(middle) < ratio ? low : high) = middle;
    }
    return (low + high) / 2;
}

SpectralPeak Interpolate(const Spectrum& spectrum, const std::vector<double>& amplitude, size_t k) {
    const double left = amplitude[k - 1];
    const double right = k + 1 < amplitude.size() ? amplitude[k + 1] : 0;
    const double side = right > left ? 1 : -1;
    const double ratio = std::max(left, right) / amplitude[k];
    const double offset = OffsetForRatio(spectrum.window(), spectrum.segmentLength(), ratio);
    SpectralPeak peak;
    peak.bin = k;
    peak.frequency = (static_cast<double>(k) + side * offset) * spectrum.binWidth();
    peak.amplitude =
        amplitude[k] / WindowResponse(spectrum.window(), spectrum.segmentLength(), offset);
    return peak;
}

}  // namespace

std::vector<SpectralPeak> FindPeaks(const Spectrum& spectrum, size_t count) {
    const std::vector<double> amplitude = spectrum.Values(Scaling::Amplitude);
    std::vector<size_t> candidates;
    for (size_t k = 1; k < amplitude.size(); ++k) {
        const bool aboveRight = k + 1 == amplitude.size() || amplitude[k] >= amplitude[k + 1];
        if (amplitude[k] > amplitude[k - 1] && aboveRight) {
            candidates.push_back(k);
        }
    }
    if (count == 0 || candidates.empty()) {
        return {};
    }
    std::sort(candidates.begin(), candidates.end(),
              [&](size_t a, size_t b) { return amplitude[a] > amplitude[b]; });
    // Interpolation raises a bin by at most the scalloping loss, so a bin below the
    // count-th highest times that loss cannot reach the result.
    const size_t nth = std::min(count, candidates.size()) - 1;
    const double cutoff = amplitude[candidates[nth]] *
                          WindowResponse(spectrum.window(), spectrum.segmentLength(), 0.5);
    std::vector<SpectralPeak> peaks;
    for (const size_t k : candidates) {
        if (peaks.size() >= count && amplitude[k] < cutoff) {
            break;
        }
        peaks.push_back(Interpolate(spectrum, amplitude, k));
    }
    std::sort(peaks.begin(), peaks.end(), [](const SpectralPeak& a, const SpectralPeak& b) {
        return a.amplitude > b.amplitude;
    });
    peaks.resize(std::min(count, peaks.size()));
    return peaks;
}

}  // namespace velmora
