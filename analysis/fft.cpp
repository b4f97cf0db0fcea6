/*
 * Plans a transform once in the constructor and then runs it in place on each Forward call. Powers
 * of two go straight through Radix2; other lengths are multiplied by a chirp, convolved with a
 * prepared kernel by a forward and an inverse Radix2 run, and multiplied by the chirp again. The
 * convolution uses work_ as scratch, so calls on one object must not overlap.
 */
#include "fft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace velmora {
namespace {

const double kPi = std::acos(-1.0);

bool IsPowerOfTwo(size_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

// std::complex's operator* guards against infinities at a high cost; the values here
// are finite.
inline std::complex<double> Multiply(std::complex<double> a, std::complex<double> b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Lengths 0 and 1 need no work; powers of two are transformed directly.
bool NeedsChirp(size_t n) {
    return n > 1 && !IsPowerOfTwo(n);
}

// For n = 6 this asks for at least 11 points and gets 16; for n = 8 it stays 8.
size_t ConvolutionLength(size_t n) {
    return NeedsChirp(n) ? PowerOfTwoAtLeast(2 * n - 1) : n;
}

}  // namespace

size_t PowerOfTwoAtLeast(size_t n) {
    size_t m = 1;
    while (m < n) {
        m *= 2;
    }
    return m;
}

Fft::Radix2::Radix2(size_t m) : m_(m), reversed_(m), twiddles_(m / 2) {
    int bits = 0;
    while ((size_t{1} << bits) < m) {
        ++bits;
    }
    // Tabulates each index with its bits in reverse order: for m = 8, index 1 (001) maps to 4
    // (100).
    for (size_t i = 0; i < m; ++i) {
        size_t reversed = 0;
        for (int b = 0; b < bits; ++b) {
            reversed |= ((i >> b) & 1) << (bits - 1 - b);
        }
        reversed_[i] = reversed;
    }
    for (size_t j = 0; j < m / 2; ++j) {
        const double angle = -2 * kPi * static_cast<double>(j) / static_cast<double>(m);
        twiddles_[j] = {std::cos(angle), std::sin(angle)};
    }
}

void Fft::Radix2::Run(std::complex<double>* data, bool inverse) const {
    for (size_t i = 0; i < m_; ++i) {
        // Swapping only when i is the smaller index handles each pair once; a second swap would
        // undo the first.
        if (i < reversed_[i]) {
            std::swap(data[i], data[reversed_[i]]);
        }
    }
    // Merges transforms of half the size, doubling until m_ is reached. The one twiddle table
    // serves each stage by striding: for m_ = 8 and size 4, step is 2 and entries 0 and 2 are
    // used.
    for (size_t size = 2; size <= m_; size *= 2) {
        const size_t span = size / 2;
        const size_t step = m_ / size;
        for (size_t start = 0; start < m_; start += size) {
            for (size_t j = 0; j < span; ++j) {
                std::complex<double> w = twiddles_[j * step];
                if (inverse) {
                    w = std::conj(w);
                }
                const std::complex<double> b = Multiply(data[start + j + span], w);
                data[start + j + span] = data[start + j] - b;
                data[start + j] += b;
            }
        }
    }
}

Fft::Fft(size_t n) : n_(n), radix2_(ConvolutionLength(n)) {
    if (!NeedsChirp(n)) {
        return;
    }
    // jk = (j^2 + k^2 - (k - j)^2) / 2 turns the transform into a convolution of
    // x(j) chirp(j) with conj(chirp), taken back by chirp(k).
    const size_t m = ConvolutionLength(n);
    chirp_.resize(n);
    for (size_t k = 0; k < n; ++k) {
        // k^2 modulo 2n keeps the angle exact for long transforms.
        const uint64_t square = static_cast<uint64_t>(k) * k % (2 * static_cast<uint64_t>(n));
        // For n = 6 and k = 5, 25 is reduced to 1; the angles -25 pi / 6 and -pi / 6 differ by two
        // full turns.
        const double angle = -kPi * static_cast<double>(square) / static_cast<double>(n);
        chirp_[k] = {std::cos(angle), std::sin(angle)};
    }
    kernel_.assign(m, {0, 0});
    kernel_[0] = std::conj(chirp_[0]);
    for (size_t k = 1; k < n; ++k) {
        // Negative differences k - j wrap round to the end of the circular kernel. With n = 6 and
        // m = 16 the entries are 1 to 5 and 11 to 15, which can't collide because m >= 2n - 1.
        kernel_[k] = kernel_[m - k] = std::conj(chirp_[k]);
    }
    radix2_.Run(kernel_.data(), false);
    // Makes up for the unscaled inverse once, here, instead of in each Forward.
    for (auto& value : kernel_) {
        value /= static_cast<double>(m);
    }
    work_.resize(m);
}

void Fft::Forward(std::complex<double>* data) {
    // An empty chirp_ marks the direct case, lengths 0 and 1 included.
    if (chirp_.empty()) {
        radix2_.Run(data, false);
        return;
    }
    for (size_t k = 0; k < n_; ++k) {
        work_[k] = Multiply(data[k], chirp_[k]);
    }
    // The tail still holds the previous call's convolution and would leak into this one.
    std::fill(work_.begin() + n_, work_.end(), std::complex<double>{0, 0});
    radix2_.Run(work_.data(), false);
    for (size_t k = 0; k < work_.size(); ++k) {
        work_[k] = Multiply(work_[k], kernel_[k]);
    }
    radix2_.Run(work_.data(), true);
    for (size_t k = 0; k < n_; ++k) {
        data[k] = Multiply(work_[k], chirp_[k]);
    }
}

}  // namespace velmora
