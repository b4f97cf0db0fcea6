/*
 * Compares the FFT with a transform summed straight from the definition, on random complex
 * signals. The direct sum costs n steps per bin, so short lengths are checked in full and the long
 * one at a few bins. Forward works in place, so each test keeps the input and transforms a copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "analysis/fft.h"

namespace velmora {
namespace {

const double kPi = std::acos(-1.0);

std::complex<double> DirectBin(const std::vector<std::complex<double>>& x, size_t k) {
    std::complex<double> sum;
    const size_t n = x.size();
    for (size_t j = 0; j < n; ++j) {
        // jk modulo n keeps the angle exact for long signals.
        const double angle = -2 * kPi * static_cast<double>((j * k) % n) / n;
        // Negative angle and no division by n: the convention that Forward has to follow.
        sum += x[j] * std::polar(1.0, angle);
    }
    return sum;
}

std::vector<std::complex<double>> RandomSignal(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<std::complex<double>> x(n);
    for (auto& value : x) {
        // A braced list is evaluated left to right, so the real part takes the first draw.
        value = {normal(random), normal(random)};
    }
    return x;
}

// Powers of two, small primes and composites (Bluestein), the lengths the tool meets.
TEST(FftTest, MatchesTheDirectTransformAtEveryLength) {
    for (const size_t n : {1, 2, 3, 4, 5, 7, 8, 12, 97, 100, 256, 777, 1000, 1024}) {
        const auto x = RandomSignal(n, static_cast<unsigned>(n));
        auto transformed = x;
        Fft fft(n);
        fft.Forward(transformed.data());
        double largest = 0;
        std::vector<std::complex<double>> direct(n);
        for (size_t k = 0; k < n; ++k) {
            direct[k] = DirectBin(x, k);
            largest = std::max(largest, std::abs(direct[k]));
        }
        for (size_t k = 0; k < n; ++k) {
            // Measured against the largest bin, since rounding error spreads over all bins and a
            // bin near zero has no useful relative error of its own.
            ASSERT_LE(std::abs(transformed[k] - direct[k]), 1e-12 * largest)
                << "length " << n << " bin " << k;
        }
    }
}

// A long odd length: the chirp's angle must stay exact far from the start.
TEST(FftTest, LongPrimeLengthKeepsItsPrecision) {
    const size_t n = 100003;
    const auto x = RandomSignal(n, 5);
    auto transformed = x;
    Fft fft(n);
    fft.Forward(transformed.data());
    const double scale = std::sqrt(static_cast<double>(n));  // noise's bin magnitude
    for (const size_t k : {size_t{0}, size_t{1}, size_t{4999}, n / 2, n - 1}) {
        EXPECT_LE(std::abs(transformed[k] - DirectBin(x, k)), 1e-9 * scale) << "bin " << k;
    }
}

TEST(FftTest, APlanTransformsAgainAndAgainAlike) {
    const auto x = RandomSignal(1000, 3);
    Fft fft(1000);
    auto first = x;
    fft.Forward(first.data());
    auto second = x;
    fft.Forward(second.data());
    // Exact equality: a transform must leave nothing in the plan that alters the next one, not
    // even in the last bit.
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace velmora
