#pragma once

#include <array>
#include <map>
#include <memory>

#include "measurement_record.h"
#include "real_fft.h"
#include "sample_store.h"

namespace velmora {

// Magnitude spectra of the newest samples of each axis and the peak frequency of each.
class FrequencyEstimator {
  public:
    static constexpr int kMaxBins = 4096;
    static constexpr int kAxisBins = 2048;

    FrequencyEstimator();

    // Spectra and fre estimate X, Y, Z from the newest fftLength samples.
    void Estimate(const SampleStore& store, MeasurementRecord& record);

    // Takes a new rate and length; rebuilds freqAxis when either changed.
    void SetRateAndLength(int rate, int length);

    int fftLength() const { return fftLength_; }
    int nominalRate() const { return nominalRate_; }
    const std::array<double, kMaxBins>& spectrum(int axis) const { return spectrum_[axis]; }
    const std::array<double, kAxisBins>& freqAxis() const { return freqAxis_; }

  private:
    RealFft& FftFor(int length);

    int fftLength_ = 128;
    int nominalRate_ = 50;
    std::array<std::array<double, kMaxBins>, 3> spectrum_{};
    std::array<double, kAxisBins> freqAxis_{};
    std::map<int, std::unique_ptr<RealFft>> ffts_;
    std::array<float, kMaxBins / 2 + 1> magnitudes_{};
};

// The peak of a magnitude spectrum: the first bin in 1..last holding the largest value,
// 0 when all are 0.
int PeakBin(const float* magnitudes, int last);

}  // namespace velmora
