/*
 * Builds windows, and their response to a tone between bins, from one shared table of cosine
 * terms, so the coefficients and the response cannot drift apart. WindowCoefficients sums the
 * cosines sample by sample, while WindowResponse works from the closed-form transform of each term
 * and needs no coefficient array. The name functions translate between the enum and text.
 */
#include "window_function.h"

#include <cmath>
#include <complex>
#include <iterator>

namespace velmora {
namespace {

const double kPi = std::acos(-1.0);

// Each window is a sum of cosines: w(j) = sum_k (-1)^k a_k cos(2 pi k j / n).
struct CosineTerms {
    // Points into the static arrays of TermsOf, so it stays valid after that call returns and is
    // not to be freed.
    const double* terms;
    size_t count;
};

CosineTerms TermsOf(WindowFunction window) {
    static const double kRectangular[] = {1.0};
    static const double kHann[] = {0.5, 0.5};
    // The flat top of scipy.signal.windows.flattop.
    static const double kFlatTop[] = {0.21557895, 0.41663158, 0.277263158, 0.083578947,
                                      0.006947368};
    switch (window) {
        case WindowFunction::Hann:
            return {kHann, std::size(kHann)};
        case WindowFunction::FlatTop:
            return {kFlatTop, std::size(kFlatTop)};
        case WindowFunction::Rectangular:
            break;
    }
    return {kRectangular, std::size(kRectangular)};
}

// sum_{j < n} e^(-2 pi i u j / n), the transform of n ones at u bins.
std::complex<double> Dirichlet(double u, size_t n) {
    const double length = static_cast<double>(n);
    const double denominator = std::sin(kPi * u / length);
    // Where u is a multiple of n both sines vanish, so the limit of their ratio is used instead,
    // from their derivatives; at u = 0 it gives n, the plain sum of n ones.
    const double magnitude = std::abs(denominator) < 1e-12
                                 ? length * std::cos(kPi * u) / std::cos(kPi * u / length)
                                 : std::sin(kPi * u) / denominator;
    return std::polar(magnitude, -kPi * u * (length - 1) / length);
}

}  // namespace

std::vector<double> WindowCoefficients(WindowFunction window, size_t n) {
    std::vector<double> w(n, 1.0);
    // A single point keeps weight 1: the Hann sum at j = 0 is 0.5 - 0.5 = 0 and would wipe out a
    // one-sample segment.
    if (n <= 1) {
        return w;
    }
    const CosineTerms cosines = TermsOf(window);
    for (size_t j = 0; j < n; ++j) {
        double value = 0;
        for (size_t k = 0; k < cosines.count; ++k) {
            const double sign = k % 2 == 0 ? 1.0 : -1.0;
            // Dividing by n, not n - 1, makes the window periodic: Hann with n = 4 gives 0, 0.5,
            // 1, 0.5, and the next 0 would start the following period.
            value += sign * cosines.terms[k] *
                     std::cos(2 * kPi * static_cast<double>(k * j) / static_cast<double>(n));
        }
        w[j] = value;
    }
    return w;
}

double WindowResponse(WindowFunction window, size_t n, double offsetBins) {
    if (n <= 1) {
        return 1.0;
    }
    // A cosine term of k cycles moves the transform of the ones k bins either way.
    const CosineTerms cosines = TermsOf(window);
    // The sums stay complex because the shifted transforms differ in phase; magnitudes are taken
    // only once all terms are added.
    std::complex<double> at{0, 0};
    std::complex<double> centre{0, 0};
    for (size_t k = 0; k < cosines.count; ++k) {
        const double sign = k % 2 == 0 ? 1.0 : -1.0;
        // A cosine is half of each of two opposite exponentials, so its weight is split between
        // the two shifts, while the constant term has one part and keeps its full weight. Hann
        // gives 0.5 at the middle and -0.25 on either side.
        const double weight = k == 0 ? cosines.terms[0] : sign * cosines.terms[k] / 2;
        const double shift = static_cast<double>(k);
        at += weight * Dirichlet(offsetBins - shift, n);
        centre += weight * Dirichlet(-shift, n);
        if (k != 0) {
            at += weight * Dirichlet(offsetBins + shift, n);
            centre += weight * Dirichlet(shift, n);
        }
    }
    return std::abs(at) / std::abs(centre);
}

const char* WindowFunctionName(WindowFunction window) {
    switch (window) {
        case WindowFunction::Hann:
            return "hann";
        case WindowFunction::FlatTop:
            return "flattop";
        case WindowFunction::Rectangular:
            break;
    }
    return "rectangular";
}

// Matching is exact and case-sensitive. "boxcar" is accepted here, but WindowFunctionName gives
// that window back as "rectangular".
std::optional<WindowFunction> ParseWindowFunction(std::string_view name) {
    if (name == "rectangular" || name == "boxcar") {
        return WindowFunction::Rectangular;
    }
    if (name == "hann") {
        return WindowFunction::Hann;
    }
    if (name == "flattop") {
        return WindowFunction::FlatTop;
    }
    return std::nullopt;
}

}  // namespace velmora
