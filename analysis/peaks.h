#pragma once

#include <cstddef>
#include <vector>

#include "spectrum.h"

namespace velmora {

struct SpectralPeak {
    double frequency = 0;  // Hz, interpolated
    double amplitude = 0;  // the spectrum's unit (Scaling::Amplitude), interpolated
    size_t bin = 0;        // the peak's bin
};

// The `count` highest peaks above 0 Hz, highest first. A peak is a bin higher than the one
// before it and at least as high as the one after it. Frequency and amplitude are
// interpolated on the window's shape: the offset d towards the higher neighbour is the
// one at which the window's response gives the neighbour's measured ratio to the peak
// (WindowResponse(1 - d) / WindowResponse(d)), and the amplitude is the bin's divided by
// WindowResponse(d). Exact for a lone tone; the scalloping loss is taken out.
[[nodiscard]] std::vector<SpectralPeak> FindPeaks(const Spectrum& spectrum, size_t count);

}  // namespace velmora
