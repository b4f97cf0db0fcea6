#pragma once

#include <array>

namespace velmora {

// The newest 2048 accelerations per axis, always one contiguous run: each sample is
// written 2048 places ahead of writeCursor, and every 2048 samples the upper half of
// each array is copied onto the lower half.
class SampleStore {
  public:
    static constexpr int kHistory = 2048;

    SampleStore();

    void Append(double x, double y, double z);

    // The newest `count` samples (at most 2048) of an axis, oldest first.
    const double* Newest(int axis, int count) const {
        return samples_[axis].data() + writeCursor_ + kHistory - count;
    }
    int writeCursor() const { return writeCursor_; }
    // How many of the 2048 places hold a received sample (the rest are zeros never sent).
    int Filled() const { return filled_; }
    const std::array<double, 2 * kHistory>& Axis(int axis) const { return samples_[axis]; }
    // Sample numbers 0 to 2047: the x values of the waveform.
    const std::array<double, kHistory>& xValues() const { return xValues_; }

  private:
    std::array<std::array<double, 2 * kHistory>, 3> samples_{};
    std::array<double, kHistory> xValues_{};
    int writeCursor_ = 0;
    int filled_ = 0;
};

}  // namespace velmora
