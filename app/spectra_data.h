#pragma once

#include <array>

#include "app/window_views.h"
#include "protocol/frequency_estimator.h"

namespace velmora {

// The estimator's spectra as the chart draws them: half the analysed length of bins.
SpectraData SpectraOf(const FrequencyEstimator& estimator);

// A copy of the spectra taken when drawing stops: the estimate goes on, while the stopped
// chart keeps showing (and redraws, on a view switch) what it showed at the stop.
class SpectraSnapshot {
  public:
    void Take(const FrequencyEstimator& estimator);
    SpectraData Data() const;

  private:
    int count_ = 0;
    std::array<double, FrequencyEstimator::kAxisBins> frequencies_{};
    std::array<std::array<double, FrequencyEstimator::kAxisBins>, 3> magnitudes_{};
};

}  // namespace velmora
