#pragma once

#include <cstddef>

#include "spectrum.h"
#include "window_function.h"

namespace velmora {

// How a long signal is cut into segments for Welch's average and the spectrogram.
// A segment longer than the signal is cut to the signal's length, and an overlap of a
// whole segment or more to one sample less than the segment (scipy refuses the latter).
struct SegmentOptions {
    size_t length = 1024;  // samples per segment
    size_t overlap = 512;  // samples shared by neighbouring segments
    WindowFunction window = WindowFunction::Hann;
    Detrend detrend = Detrend::Constant;
};

// The whole signal as one segment: scipy.signal.periodogram(x, fs=rate, window, detrend).
// Empty for no samples or a rate that is not a positive number.
[[nodiscard]] Spectrum Periodogram(const double* samples, size_t count, double rate,
                                   WindowFunction window, Detrend detrend = Detrend::Constant);

// The mean of the segments' powers: scipy.signal.welch(x, fs=rate, window,
// nperseg=length, noverlap=overlap, detrend) with average='mean'. Samples after the last
// whole segment are left out, as scipy does. Empty as Periodogram.
[[nodiscard]] Spectrum Welch(const double* samples, size_t count, double rate,
                             const SegmentOptions& options);

// The options with the segment cut to `count` samples and the overlap below the segment.
[[nodiscard]] SegmentOptions FitSegments(SegmentOptions options, size_t count);
// Whole segments of the fitted options in `count` samples.
[[nodiscard]] size_t SegmentCount(const SegmentOptions& fitted, size_t count);

}  // namespace velmora
