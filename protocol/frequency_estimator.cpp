/*
 * Keeps a frequency axis and computes, per axis, a scaled spectrum and the frequency of its
 * highest bin. Estimate uses the current length and rate, which SetRateAndLength changes together
 * with the axis; the spectra stay as they were until the next Estimate.
 */
#include "frequency_estimator.h"

namespace velmora {

FrequencyEstimator::FrequencyEstimator() {
    // The axis the window starts with: 2048 bins at 50 Hz over 128 samples.
    for (int k = 0; k < kAxisBins; ++k) {
        freqAxis_[k] = static_cast<double>(k) * nominalRate_ / fftLength_;
    }
}

// Transforms are created on first use and kept per length, so switching back to an earlier length
// builds nothing.
RealFft& FrequencyEstimator::FftFor(int length) {
    auto& fft = ffts_[length];
    if (!fft) {
        fft = std::make_unique<RealFft>(length);
    }
    return *fft;
}

// Bin 0 is skipped, so a constant offset such as gravity cannot win.
int PeakBin(const float* magnitudes, int last) {
    int peak = 0;
    float largest = 0;
    for (int k = 1; k <= last; ++k) {
        if (magnitudes[k] > largest) {
            largest = magnitudes[k];
            peak = k;
        }
    }
    return peak;
}

void FrequencyEstimator::Estimate(const SampleStore& store, MeasurementRecord& record) {
    const int length = fftLength_;
    // An unusable length leaves the spectra and the last estimates unchanged.
    if (length < 4 || length > SampleStore::kHistory) {
        return;
    }
    RealFft& fft = FftFor(length);
    const int half = length / 2;
    for (int axis = 0; axis < 3; ++axis) {
        fft.Magnitudes(store.Newest(axis, length), magnitudes_.data());
        auto& spectrum = spectrum_[axis];
        spectrum[0] = magnitudes_[0] / length;
        for (int k = 1; k <= half; ++k) {
            // The factor 2 makes up for the mirrored negative frequencies.
            spectrum[k] = 2.0 * magnitudes_[k] / length;
        }
        const int peak = PeakBin(magnitudes_.data(), half);
        // Bin 10 at 50 Hz over 128 samples gives 3.90625 Hz.
        record.freEstimate[axis] =
            static_cast<double>(static_cast<float>(peak) * static_cast<float>(nominalRate_) /
                                static_cast<float>(length));
    }
}

void FrequencyEstimator::SetRateAndLength(int rate, int length) {
    if (rate == nominalRate_ && length == fftLength_) {
        return;
    }
    fftLength_ = length;
    nominalRate_ = rate;
    if (fftLength_ >= 2) {
        // Only the first half-length entries are rewritten; those above keep earlier values.
        for (int k = 0; k < fftLength_ / 2; ++k) {
            freqAxis_[k] = static_cast<double>(k) * nominalRate_ / fftLength_;
        }
    }
}

}  // namespace velmora
