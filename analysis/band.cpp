/*
 * Sums or reshapes the power bins of a spectrum inside a frequency band whose two edges are both
 * included.
 */
#include "band.h"

#include <cmath>
#include <vector>

namespace velmora {
namespace {

const double kPi = std::acos(-1.0);

bool InBand(double f, double low, double high) {
    return f >= low && f <= high;
}

}  // namespace

double BandRms(const Spectrum& spectrum, double low, double high) {
    double power = 0;
    for (size_t k = 0; k < spectrum.size(); ++k) {
        if (InBand(spectrum.Frequency(k), low, high)) {
            power += spectrum.Power(k);
        }
    }
    // Density * binWidth is power / noise bandwidth.
    return std::sqrt(power / spectrum.noiseBandwidth());
}

Spectrum Integrate(const Spectrum& spectrum, double low, double high, int times) {
    std::vector<double> power(spectrum.size(), 0.0);
    // Bin 0 is left at zero even if low is 0, where the division would be by zero.
    for (size_t k = 1; k < spectrum.size(); ++k) {
        const double f = spectrum.Frequency(k);
        if (InBand(f, low, high)) {
            // Power is amplitude squared, hence the doubled exponent: at 10 Hz one integration
            // divides it by 62.83^2, about 3948.
            power[k] = spectrum.Power(k) / std::pow(2 * kPi * f, 2 * times);
        }
    }
    return spectrum.WithPower(std::move(power));
}

}  // namespace velmora
