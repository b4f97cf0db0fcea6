#pragma once

#include <cstddef>
#include <vector>

#include "window_function.h"

namespace velmora {

// The forms a spectrum is read in.
enum class Scaling {
    Amplitude,  // unit: a sine of amplitude A reads A at its peak bin (less the scalloping loss)
    Power,      // unit^2: a sine reads A^2 / 2, its mean square (scipy's scaling='spectrum')
    Density,    // unit^2/Hz: power per hertz of noise bandwidth (scipy's scaling='density')
};

// What is taken off each segment before the window: nothing, or its mean (scipy's
// detrend='constant', the default of periodogram, welch and spectrogram).
enum class Detrend { None, Constant };

// The one-sided spectrum of a real signal: bins k = 0 .. segment / 2 at k * binWidth() Hz.
// It holds the power of each bin (the mean square it carries, one-sided: doubled except at
// 0 Hz and at the Nyquist bin of an even segment) and gives the other forms from it with
// the window's noise bandwidth. Empty when there was nothing to analyse.
class Spectrum {
  public:
    Spectrum() = default;
    // noiseBandwidth: the window's, as SegmentPower gives it.
    Spectrum(std::vector<double> power, size_t segmentLength, double rate, WindowFunction window,
             double noiseBandwidth);

    size_t size() const { return power_.size(); }
    bool empty() const { return power_.empty(); }
    size_t segmentLength() const { return segmentLength_; }
    double rate() const { return rate_; }
    WindowFunction window() const { return window_; }
    double binWidth() const;
    // The window's equivalent noise bandwidth in bins: n sum(w^2) / sum(w)^2.
    double noiseBandwidth() const { return noiseBandwidth_; }

    double Frequency(size_t k) const { return static_cast<double>(k) * binWidth(); }
    double Power(size_t k) const { return power_[k]; }
    double Amplitude(size_t k) const;
    double Density(size_t k) const;
    double Value(size_t k, Scaling scaling) const;

    std::vector<double> Frequencies() const;
    std::vector<double> Values(Scaling scaling) const;

    // The same bins with other powers (integration, band limits).
    Spectrum WithPower(std::vector<double> power) const;

  private:
    std::vector<double> power_;
    size_t segmentLength_ = 0;
    double rate_ = 0;
    WindowFunction window_ = WindowFunction::Rectangular;
    double noiseBandwidth_ = 1;
};

}  // namespace velmora
