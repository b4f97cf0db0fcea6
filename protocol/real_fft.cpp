/*
 * Computes the magnitude spectrum of a real signal with a complex transform of half its length.
 * The constructor fills the tables once. Magnitudes then loads the work arrays in bit-reversed
 * order, has TransformHalf run in place, and separates the result into bins. The work arrays are
 * members, so overlapping calls on one object would corrupt each other.
 */
#include "real_fft.h"

#include <cmath>

namespace velmora {

RealFft::RealFft(int n)
    : n_(n),
      half_(n / 2),
      bitReversed_(half_),
      twiddleRe_(half_ / 2),
      twiddleIm_(half_ / 2),
      splitRe_(half_ + 1),
      splitIm_(half_ + 1),
      re_(half_),
      im_(half_) {
    int bits = 0;
    while ((1 << bits) < half_) {
        ++bits;
    }
    // Mirrors the index bits: with half_ = 8, 1 (001) maps to 4 (100) and 3 (011) to 6 (110).
    for (int i = 0; i < half_; ++i) {
        int reversed = 0;
        for (int b = 0; b < bits; ++b) {
            reversed |= ((i >> b) & 1) << (bits - 1 - b);
        }
        bitReversed_[i] = reversed;
    }
    const double pi = std::acos(-1.0);
    for (int j = 0; j < half_ / 2; ++j) {
        twiddleRe_[j] = static_cast<float>(std::cos(2 * pi * j / half_));
        twiddleIm_[j] = static_cast<float>(-std::sin(2 * pi * j / half_));
    }
    for (int k = 0; k <= half_; ++k) {
        splitRe_[k] = static_cast<float>(std::cos(2 * pi * k / n_));
        splitIm_[k] = static_cast<float>(-std::sin(2 * pi * k / n_));
    }
}

void RealFft::TransformHalf() {
    for (int size = 2; size <= half_; size *= 2) {
        const int span = size / 2;
        // One table serves all stages: with half_ = 8 the strides are 4, 2, 1.
        const int step = half_ / size;
        for (int start = 0; start < half_; start += size) {
            for (int j = 0; j < span; ++j) {
                const float wr = twiddleRe_[j * step];
                const float wi = twiddleIm_[j * step];
                const int a = start + j;
                const int b = a + span;
                const float br = re_[b] * wr - im_[b] * wi;
                const float bi = re_[b] * wi + im_[b] * wr;
                // The b outputs come first because they need the old values at a.
                re_[b] = re_[a] - br;
                im_[b] = im_[a] - bi;
                re_[a] += br;
                im_[a] += bi;
            }
        }
    }
}

void RealFft::Magnitudes(const double* input, float* magnitudes) {
    // Even samples become the real parts, odd samples the imaginary parts.
    for (int m = 0; m < half_; ++m) {
        const int target = bitReversed_[m];
        re_[target] = static_cast<float>(input[2 * m]);
        im_[target] = static_cast<float>(input[2 * m + 1]);
    }
    TransformHalf();
    // X(k) = E(k) + W^k O(k), with E = (Z(k) + conj Z(half-k)) / 2
    // and O = (Z(k) - conj Z(half-k)) / 2i.
    for (int k = 0; k <= half_; ++k) {
        // Z repeats after half_ entries, so both end bins read Z(0): bin 0 is re + im, bin half_
        // is re - im.
        const int a = k == half_ ? 0 : k;
        const int b = k == 0 ? 0 : half_ - k;
        const float evenRe = 0.5f * (re_[a] + re_[b]);
        const float evenIm = 0.5f * (im_[a] - im_[b]);
        const float oddRe = 0.5f * (im_[a] + im_[b]);
        const float oddIm = -0.5f * (re_[a] - re_[b]);
        const float xr = evenRe + splitRe_[k] * oddRe - splitIm_[k] * oddIm;
        const float xi = evenIm + splitRe_[k] * oddIm + splitIm_[k] * oddRe;
        // No scaling by n: a constant input of 1 gives n in bin 0.
        magnitudes[k] = std::sqrt(xr * xr + xi * xi);
    }
}

}  // namespace velmora
