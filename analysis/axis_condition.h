#pragma once

#include <cstddef>
#include <memory>
#include <optional>

namespace velmora {

class SegmentPower;

// Why an axis has no velocity this second.
enum class VelocityStatus {
    Computed,
    RateTooLow,        // the measured rate is below kMinimumSeverityRate (or not known)
    NotEnoughSamples,  // fewer samples than one second holds
};

// The band the velocity RMS is taken over: 10 Hz to min(1000 Hz, rate / 2).
inline constexpr double kSeverityBandLow = 10.0;
inline constexpr double kSeverityBandHigh = 1000.0;
inline constexpr double kMinimumSeverityRate = 50.0;

// One second of one axis. The acceleration figures are of the vibration alone (the
// second's mean, gravity and offset, taken off first) and are there whenever samples > 0,
// below 50 Hz too.
struct AxisCondition {
    VelocityStatus status = VelocityStatus::NotEnoughSamples;
    size_t samples = 0;                 // samples analysed; 0 when nothing was
    double accelerationRms = 0;         // g
    double accelerationPeak = 0;        // g, largest |a - mean|
    double dominantFrequency = 0;       // Hz, the highest spectral peak; 0 for a flat second
    std::optional<double> velocityRms;  // mm/s, when status is Computed
    double bandLow = 0;                 // Hz, the band used for velocityRms
    double bandHigh = 0;
};

// The per-second condition of an axis. It analyses exactly the last second: the newest
// round(rate) samples, so every second is judged on its own samples, with 1 Hz bins that
// resolve the band's 10 Hz edge at any rate. The samples (acceleration in g; convert
// m/s^2 first) get a Hann window after their mean is taken off; the velocity RMS is the
// band RMS of the spectrum integrated once (band.h), times 9806.65 mm/s per g*s. Keeps
// its transform for the last length, so call it with the same rate second after second.
class ConditionAnalyzer {
  public:
    ConditionAnalyzer();
    ~ConditionAnalyzer();

    // samples: the newest `count` samples of the axis, oldest first; rate: the measured
    // output rate in Hz.
    [[nodiscard]] AxisCondition Analyze(const double* samples, size_t count, double rate);

  private:
    std::unique_ptr<SegmentPower> segmentPower_;
};

}  // namespace velmora
