#pragma once

#include <vector>

namespace velmora {

// Forward FFT of a real signal of power-of-two length n (at least 4), in single
// precision: the input is packed into an n/2-point complex transform, which runs
// radix-2 on precomputed twiddles, and the halves are then separated into bins 0 to n/2.
class RealFft {
  public:
    explicit RealFft(int n);

    int size() const { return n_; }
    // Magnitudes |X(k)| for k = 0 .. n/2 (n/2 + 1 values) of the n real inputs.
    void Magnitudes(const double* input, float* magnitudes);

  private:
    void TransformHalf();

    int n_;
    int half_;
    std::vector<int> bitReversed_;  // for the half-length transform
    // e^(-2 pi i j / half) for j < half / 2, and e^(-2 pi i k / n) for k <= half.
    std::vector<float> twiddleRe_, twiddleIm_;
    std::vector<float> splitRe_, splitIm_;
    std::vector<float> re_, im_;  // the half-length work array
};

}  // namespace velmora
