#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "fft.h"
#include "spectrum.h"
#include "window_function.h"

namespace velmora {

// The one-sided power of segments of one length, planned once: the segment less its mean
// (with Detrend::Constant), times the window, transformed; |X(k)|^2 / sum(w)^2, doubled
// except at 0 Hz and the Nyquist bin. This is scipy's scaling='spectrum'. Not thread-safe.
class SegmentPower {
  public:
    SegmentPower(size_t length, WindowFunction window, Detrend detrend);

    size_t length() const { return length_; }
    size_t bins() const { return length_ / 2 + 1; }
    WindowFunction window() const { return window_; }
    // n sum(w^2) / sum(w)^2 (Spectrum::noiseBandwidth).
    double noiseBandwidth() const { return noiseBandwidth_; }

    // Adds the power of the `length()` samples at `samples` to power[0 .. bins() - 1].
    void Accumulate(const double* samples, double* power);

  private:
    size_t length_;
    WindowFunction window_;
    Detrend detrend_;
    std::vector<double> coefficients_;
    double scale_ = 0;  // 1 / sum(w)^2
    double noiseBandwidth_ = 1;
    Fft fft_;
    std::vector<std::complex<double>> work_;
};

}  // namespace velmora
