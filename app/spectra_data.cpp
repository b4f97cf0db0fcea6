/*
 * Offers the estimator's spectra to the chart in two forms: SpectraOf() points into the
 * estimator's live arrays, while SpectraSnapshot copies the values and points into its own.
 */
#include "spectra_data.h"

#include <algorithm>

namespace velmora {

SpectraData SpectraOf(const FrequencyEstimator& estimator) {
    SpectraData data;
    // A length of 0 or 1 gives no bins, and a long one is cut to the kAxisBins a snapshot can
    // hold.
    data.count = std::clamp(estimator.fftLength() / 2, 0, FrequencyEstimator::kAxisBins);
    data.frequencies = estimator.freqAxis().data();
    for (int axis = 0; axis < 3; ++axis) {
        data.magnitudes[axis] = estimator.spectrum(axis).data();
    }
    return data;
}

void SpectraSnapshot::Take(const FrequencyEstimator& estimator) {
    const SpectraData live = SpectraOf(estimator);
    // Bins past count_ may keep values of an earlier, longer spectrum; Data() passes count_ on,
    // which leaves them out.
    count_ = live.count;
    std::copy_n(live.frequencies, count_, frequencies_.begin());
    for (int axis = 0; axis < 3; ++axis) {
        std::copy_n(live.magnitudes[axis], count_, magnitudes_[axis].begin());
    }
}

// The pointers are good while the snapshot lives, and the next Take() changes what they show.
SpectraData SpectraSnapshot::Data() const {
    SpectraData data;
    data.count = count_;
    data.frequencies = frequencies_.data();
    for (int axis = 0; axis < 3; ++axis) {
        data.magnitudes[axis] = magnitudes_[axis].data();
    }
    return data;
}

}  // namespace velmora
