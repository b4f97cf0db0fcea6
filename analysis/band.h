#pragma once

#include "spectrum.h"

namespace velmora {

// The RMS of the bins at low <= f <= high Hz: sqrt(sum of Density * binWidth), so a
// windowed spectrum gives the mean square of the band whatever the window (for the
// rectangular window over all bins, the RMS of the detrended signal). 0 for an empty band.
[[nodiscard]] double BandRms(const Spectrum& spectrum, double low, double high);

// Integration in the frequency domain, `times` times (1: acceleration to velocity, 2: to
// displacement): each bin at low <= f <= high Hz divided by (2 pi f)^times in amplitude
// (its power by the square), every other bin and 0 Hz set to 0. Units follow: g in,
// g*s out for velocity (times kStandardGravity for m/s).
[[nodiscard]] Spectrum Integrate(const Spectrum& spectrum, double low, double high, int times = 1);

// The standard acceleration of gravity, m/s^2 per g.
inline constexpr double kStandardGravity = 9.80665;

}  // namespace velmora
