/*
 * Turns the frames counted since the last tick into a displayed rate, and into the rate and FFT
 * length handed to the estimator. Tick reads frameCount first and clears it last.
 */
#include "rate_meter.h"

namespace velmora {

RateBandResult RateBand(int count, int previousLength) {
    struct Band {
        int upTo;
        int rate;
    };
    static constexpr Band kBands[] = {{7, 5},     {13, 10},   {30, 25},   {60, 50},  {120, 100},
                                      {230, 200}, {350, 300}, {450, 400}, {580, 500}};
    if (count <= 0) {
        return {0, previousLength};
    }
    // The first band whose limit is not exceeded wins, so the limits must ascend: 26 frames give
    // 25, 31 give 50, and 581 falls through to 1000.
    for (const Band& band : kBands) {
        if (count <= band.upTo) {
            return {band.rate, 1024};
        }
    }
    return {1000, 1024};
}

void RateMeter::Tick(ReceiveLink& link, FrequencyEstimator& estimator) {
    int rate;
    RateBandResult band;
    if (averageRate) {
        rateHistory_[nextHistory_] = link.frameCount;
        // The history starts at zero, so steady counts of 100 average 33, 66, then 100, shown as
        // 50, 100, 100.
        nextHistory_ = (nextHistory_ + 1) % 3;
        const int average = (rateHistory_[0] + rateHistory_[1] + rateHistory_[2]) / 3;
        band = RateBand(average, estimator.fftLength());
        rate = band.rate;
    } else {
        // Answer-output shows the count itself; the band still gives the length.
        band = RateBand(link.frameCount, estimator.fftLength());
        rate = link.frameCount;
    }
    if (band.rate == 0) {
        link.ResetMissCount();
    }
    measuredRate = rate;
    estimator.SetRateAndLength(rate, band.length);
    rateText = std::to_string(rate);
    link.frameCount = 0;
}

}  // namespace velmora
