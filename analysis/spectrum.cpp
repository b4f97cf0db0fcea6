/*
 * Keeps one power value per bin and derives amplitude and density from it on demand, so switching
 * the scaling needs no new transform. The window's noise bandwidth and the bin width are stored
 * alongside because the density depends on both.
 */
#include "spectrum.h"

#include <cmath>
#include <utility>

namespace velmora {

Spectrum::Spectrum(std::vector<double> power, size_t segmentLength, double rate,
                   WindowFunction window, double noiseBandwidth)
    : power_(std::move(power)),
      segmentLength_(segmentLength),
      rate_(rate),
      window_(window),
      noiseBandwidth_(noiseBandwidth) {}

double Spectrum::binWidth() const {
    // A default-constructed spectrum has segment length 0 and reads 0 here instead of dividing by
    // zero.
    return segmentLength_ == 0 ? 0 : rate_ / static_cast<double>(segmentLength_);
}

double Spectrum::Amplitude(size_t k) const {
    // A one-sided bin holds half the sine's square amplitude; 0 Hz and the Nyquist bin
    // hold it whole.
    const bool whole = k == 0 || (segmentLength_ % 2 == 0 && 2 * k == segmentLength_);
    // A sine of amplitude 2 leaves power 2 in its bin, and sqrt(2 * 2) gives 2 back. Length 8 has
    // a Nyquist bin at k = 4; length 7 has none, so its last bin, 3, is doubled.
    return std::sqrt(whole ? power_[k] : 2 * power_[k]);
}

double Spectrum::Density(size_t k) const {
    // The noise bandwidth is in bins, so the bin width turns it into hertz: 1.5 bins of 2 Hz make
    // 3 Hz, and a power of 6 reads 2 per hertz.
    return power_[k] / (noiseBandwidth_ * binWidth());
}

double Spectrum::Value(size_t k, Scaling scaling) const {
    switch (scaling) {
        case Scaling::Amplitude:
            return Amplitude(k);
        case Scaling::Density:
            return Density(k);
        case Scaling::Power:
            break;
    }
    return Power(k);
}

std::vector<double> Spectrum::Frequencies() const {
    std::vector<double> frequencies(size());
    for (size_t k = 0; k < size(); ++k) {
        frequencies[k] = Frequency(k);
    }
    return frequencies;
}

std::vector<double> Spectrum::Values(Scaling scaling) const {
    std::vector<double> values(size());
    for (size_t k = 0; k < size(); ++k) {
        values[k] = Value(k, scaling);
    }
    return values;
}

Spectrum Spectrum::WithPower(std::vector<double> power) const {
    Spectrum result = *this;
    result.power_ = std::move(power);
    return result;
}

}  // namespace velmora
