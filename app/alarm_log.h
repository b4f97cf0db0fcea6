#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "analysis/alarm_monitor.h"
#include "record/trend_types.h"

namespace velmora {

// One alarm as the window's event log shows it.
struct AlarmLogEntry {
    int axis = 0;  // 0 X, 1 Y, 2 Z
    AlarmLevel level = AlarmLevel::Alert;
    TrendTimeMs raisedMs = 0;
    double valueMmS = 0;  // the velocity that raised it
    std::optional<TrendTimeMs> clearedMs;
    std::optional<double> clearedValueMmS;  // absent when it ended without a value
};

// The alarms of this run, oldest first: raised events open an entry, cleared events close
// the open entry of their axis and level. Bounded: the oldest entries go first.
class AlarmLog {
  public:
    static constexpr std::size_t kCapacity = 1000;

    // The events of one second, at `timeMs` (UTC milliseconds).
    void Take(const std::vector<AlarmEvent>& events, TrendTimeMs timeMs);
    // Every open entry ends at `timeMs` without a value (the sensor went away, the levels
    // changed); returns those entries.
    std::vector<AlarmLogEntry> EndOpen(TrendTimeMs timeMs);

    const std::deque<AlarmLogEntry>& entries() const { return entries_; }
    // The highest level still open.
    AlarmLevel Worst() const;
    // Grows with every change, so a view redraws only when something changed.
    std::uint64_t version() const { return version_; }

  private:
    std::deque<AlarmLogEntry> entries_;
    std::uint64_t version_ = 0;
};

}  // namespace velmora
