/*
 * Windows a segment, transforms it and adds its scaled one-sided power to the caller's array.
 * Because it adds, the caller zeroes the array first and can sum several segments into it.
 */
#include "segment_power.h"

namespace velmora {

SegmentPower::SegmentPower(size_t length, WindowFunction window, Detrend detrend)
    : length_(length),
      window_(window),
      detrend_(detrend),
      coefficients_(WindowCoefficients(window, length)),
      fft_(length),
      work_(length) {
    double sum = 0;
    double squares = 0;
    for (const double w : coefficients_) {
        sum += w;
        squares += w * w;
    }
    // Coefficients that sum to 0 keep the defaults, a scale of 0 and a bandwidth of 1, instead of
    // dividing by zero.
    if (sum != 0) {
        scale_ = 1 / (sum * sum);
        noiseBandwidth_ = static_cast<double>(length) * squares / (sum * sum);
    }
}

void SegmentPower::Accumulate(const double* samples, double* power) {
    if (length_ == 0) {
        return;
    }
    double mean = 0;
    if (detrend_ == Detrend::Constant) {
        for (size_t j = 0; j < length_; ++j) {
            mean += samples[j];
        }
        mean /= static_cast<double>(length_);
    }
    for (size_t j = 0; j < length_; ++j) {
        work_[j] = {(samples[j] - mean) * coefficients_[j], 0.0};
    }
    fft_.Forward(work_.data());
    const size_t last = bins() - 1;
    for (size_t k = 0; k <= last; ++k) {
        const double re = work_[k].real();
        const double im = work_[k].imag();
        // Bins without a mirrored partner count once: for length 8 those are 0 and 4, for length 7
        // only 0.
        const bool whole = k == 0 || (length_ % 2 == 0 && k == last);
        power[k] += (whole ? 1.0 : 2.0) * scale_ * (re * re + im * im);
    }
}

}  // namespace velmora
