#pragma once

#include <cstddef>
#include <vector>

#include "spectrum.h"
#include "welch.h"

namespace velmora {

// A time x frequency map of a long signal: one one-sided spectrum per segment (cut as
// Welch cuts them, without averaging). Segment i is centred at firstTime + i * timeStep
// seconds from the first sample; bin k is at k * binWidth Hz.
//
// With Scaling::Power and Scaling::Density the values equal scipy.signal.spectrogram
// (x, fs=rate, window, nperseg, noverlap, detrend, mode='psd', scaling='spectrum' or
// 'density'), transposed. Scaling::Amplitude reads a sine's amplitude as the amplitude
// spectrum does: scipy's mode='magnitude', scaling='spectrum' times 2, except at 0 Hz and
// the Nyquist bin.
struct Spectrogram {
    size_t segments = 0;
    size_t bins = 0;
    size_t segmentLength = 0;    // samples
    double binWidth = 0;         // Hz
    double firstTime = 0;        // s
    double timeStep = 0;         // s
    std::vector<double> values;  // segment-major: values[segment * bins + bin]

    double At(size_t segment, size_t bin) const { return values[segment * bins + bin]; }
};

// At most this many values (256 MiB): a finer map than that is drawn no better.
inline constexpr size_t kSpectrogramMaxValues = size_t{1} << 25;

// Empty (no segments) for no samples or a rate that is not a positive number. When the
// segments asked for would give more than maxValues values, the segments are spaced
// further apart (timeStep grows) until they fit.
[[nodiscard]] Spectrogram MakeSpectrogram(const double* samples, size_t count, double rate,
                                          const SegmentOptions& options, Scaling scaling,
                                          size_t maxValues = kSpectrogramMaxValues);

}  // namespace velmora
