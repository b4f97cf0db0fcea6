#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace velmora {

// The discrete Fourier transform X(k) = sum_j x(j) e^(-2 pi i jk / n) of any length n >= 1,
// in double precision, planned once per length: radix-2 for powers of two, Bluestein's
// chirp transform (a convolution done on radix-2 transforms of at least 2n - 1 points)
// for every other length. Not thread-safe: one plan per thread.
class Fft {
  public:
    explicit Fft(size_t n);

    size_t size() const { return n_; }
    // Transforms the n values at `data` in place.
    void Forward(std::complex<double>* data);

  private:
    // A radix-2 transform of m points; the inverse is unscaled.
    class Radix2 {
      public:
        explicit Radix2(size_t m);
        void Run(std::complex<double>* data, bool inverse) const;

      private:
        size_t m_;
        std::vector<size_t> reversed_;
        std::vector<std::complex<double>> twiddles_;  // e^(-2 pi i j / m), j < m / 2
    };

    size_t n_;
    Radix2 radix2_;                             // n points, or the convolution's m points
    std::vector<std::complex<double>> chirp_;   // e^(-i pi k^2 / n), Bluestein only
    std::vector<std::complex<double>> kernel_;  // transformed conjugate chirp, scaled by 1/m
    std::vector<std::complex<double>> work_;
};

// The smallest power of two at least n.
size_t PowerOfTwoAtLeast(size_t n);

}  // namespace velmora
