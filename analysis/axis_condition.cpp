/*
 * Judges the newest second of one axis in stages: acceleration figures in the time domain, then a
 * spectrum for the dominant frequency, then that spectrum integrated to velocity over the severity
 * band. Each early return keeps what was filled in so far, and status says why the velocity is
 * absent. The transform plan survives between calls and is rebuilt when the rounded rate changes.
 */
#include "axis_condition.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "band.h"
#include "peaks.h"
#include "segment_power.h"
#include "time_statistics.h"

namespace velmora {

ConditionAnalyzer::ConditionAnalyzer() = default;
ConditionAnalyzer::~ConditionAnalyzer() = default;

AxisCondition ConditionAnalyzer::Analyze(const double* samples, size_t count, double rate) {
    AxisCondition condition;
    // One second holds at least two samples to say anything.
    if (!std::isfinite(rate) || rate < 1.5) {
        condition.status = VelocityStatus::RateTooLow;
        return condition;
    }
    // Guarantees length <= count below, so the pointer never starts before the samples. With 50
    // samples a rate of 50.4 rounds to 50 and passes, while 50.5 would need 51.
    if (rate >= static_cast<double>(count) + 0.5) {
        condition.status = VelocityStatus::NotEnoughSamples;
        return condition;
    }
    const size_t length = static_cast<size_t>(std::lround(rate));
    const double* second = samples + (count - length);
    condition.samples = length;

    TimeStatistics stats = MeasureTimeStatistics(second, length);
    std::vector<double> vibration(second, second + length);
    for (double& value : vibration) {
        value -= stats.mean;
    }
    // Measured again on the centred copy, so that peak and RMS leave out the constant part.
    stats = MeasureTimeStatistics(vibration.data(), length);
    condition.accelerationRms = stats.rms;
    condition.accelerationPeak = stats.peak;

    if (!segmentPower_ || segmentPower_->length() != length) {
        segmentPower_ =
            std::make_unique<SegmentPower>(length, WindowFunction::Hann, Detrend::Constant);
    }
    std::vector<double> power(segmentPower_->bins(), 0.0);
    // Takes the raw samples, since Detrend::Constant removes their mean itself.
    segmentPower_->Accumulate(second, power.data());
    const Spectrum acceleration(std::move(power), length, rate, WindowFunction::Hann,
                                segmentPower_->noiseBandwidth());
    const std::vector<SpectralPeak> dominant = FindPeaks(acceleration, 1);
    if (!dominant.empty()) {
        condition.dominantFrequency = dominant.front().frequency;
    }

    if (rate < kMinimumSeverityRate) {
        condition.status = VelocityStatus::RateTooLow;
        return condition;
    }
    condition.status = VelocityStatus::Computed;
    condition.bandLow = kSeverityBandLow;
    condition.bandHigh = std::min(kSeverityBandHigh, rate / 2);
    const Spectrum velocity = Integrate(acceleration, condition.bandLow, condition.bandHigh, 1);
    // The band RMS is in g*s: 0.001 g*s becomes 9.80665 mm/s.
    condition.velocityRms =
        BandRms(velocity, condition.bandLow, condition.bandHigh) * kStandardGravity * 1000;
    return condition;
}

}  // namespace velmora
