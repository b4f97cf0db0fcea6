/*
 * Converts row stamps in milliseconds into seconds from the first row, one row at a time. Extend
 * resumes at the current length of the seconds column, so it can be called again after more rows
 * arrive, once their stamps and rates are both in the recording.
 */
#include "time_axis_builder.h"

#include <algorithm>

namespace velmora {

void TimeAxisBuilder::Extend() {
    for (std::size_t row = recording_.seconds.size(); row < recording_.stampMs.size(); ++row) {
        Add(row);
    }
}

void TimeAxisBuilder::Add(std::size_t row) {
    const std::int64_t stampMs = recording_.stampMs[row];
    const float outputRateHz = recording_.outputRateHz[row];
    if (outputRateHz > 0) {
        lastRateHz_ = outputRateHz;
    }
    if (!started_) {
        started_ = true;
        firstStampMs_ = stampMs;
        lastStampMs_ = stampMs;
        recording_.seconds.push_back(0);
        return;
    }
    const std::int64_t stepMs = stampMs - lastStampMs_;
    if (stepMs < 0) {
        const double rowIntervalMs = lastRateHz_ > 0 ? 1000.0 / lastRateHz_ : 0;
        // With stamps 10000 and then 9000 ms at 100 Hz, the shift grows by 1000 + 10 and the
        // second row lands at 0.01 s.
        shiftMs_ += static_cast<double>(-stepMs) + rowIntervalMs;
        recording_.backwardSteps.push_back({row, -stepMs});
    } else {
        // With the default rule, 200 Hz gives 0.025 s, so the 0.5 s minimum decides; at 2 Hz the
        // limit is 2.5 s.
        const double gapSeconds =
            lastRateHz_ > 0 ? std::max(rule_.minimumSeconds, rule_.rowIntervals / lastRateHz_)
                            : std::max(rule_.minimumSeconds, rule_.withoutRateSeconds);
        if (static_cast<double>(stepMs) > gapSeconds * 1000.0) {
            recording_.gapRows.push_back(row);
        }
    }
    lastStampMs_ = stampMs;
    recording_.seconds.push_back((static_cast<double>(stampMs - firstStampMs_) + shiftMs_) /
                                 1000.0);
}

}  // namespace velmora
