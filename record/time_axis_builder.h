#pragma once

#include <cstdint>

#include "recording.h"

namespace velmora {

// When the time between two rows counts as a gap (the consumer does not join them).
struct GapRule {
    // A step longer than this many row intervals (1 / the output rate field) ...
    double rowIntervals = 5;
    // ... and longer than this is a gap; so at high rates a short hiccup of the line is not.
    double minimumSeconds = 0.5;
    // Before the first output rate is known ("0" in a recording's first second).
    double withoutRateSeconds = 2;
};

// Builds a recording's time axis from the time stamps as written: seconds
// from the first row that never decrease, the gaps, and the steps back of the clock.
// A row stamped earlier than the row above it is placed one row interval after it (the
// interval of the last output rate measured; 0 before there is one), and the rows after
// it keep their spacing: a clock set back or the end of summer time shifts the rest of
// the axis instead of folding it. A jump forward cannot be told from a pause of the
// sensor and is a gap like one.
class TimeAxisBuilder {
  public:
    TimeAxisBuilder(Recording& recording, GapRule rule) : recording_(recording), rule_(rule) {}

    // Puts the rows whose stamps (recording.stampMs) are not yet on the axis onto it.
    void Extend();

    bool Empty() const { return !started_; }
    std::int64_t LastStampMs() const { return lastStampMs_; }

  private:
    void Add(std::size_t row);

    Recording& recording_;
    const GapRule rule_;
    bool started_ = false;
    std::int64_t firstStampMs_ = 0;
    std::int64_t lastStampMs_ = 0;
    double shiftMs_ = 0;  // what the steps back added to the axis
    float lastRateHz_ = 0;
};

}  // namespace velmora
