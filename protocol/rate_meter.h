#pragma once

#include <array>
#include <string>

#include "frequency_estimator.h"
#include "receive_link.h"

namespace velmora {

// The nominal output rate and FFT length for a count of frames in one second.
// A count of 0 gives rate 0 and keeps the previous length.
struct RateBandResult {
    int rate;
    int length;
};
RateBandResult RateBand(int count, int previousLength);

// The one-second tick: measured rate, spectrum axis, and the miscount reset.
class RateMeter {
  public:
    bool averageRate = false;  // Auto-output: average the last three counts
    int measuredRate = 0;
    std::string rateText = "0";

    void Tick(ReceiveLink& link, FrequencyEstimator& estimator);

  private:
    std::array<int, 3> rateHistory_{};
    int nextHistory_ = 0;
};

}  // namespace velmora
