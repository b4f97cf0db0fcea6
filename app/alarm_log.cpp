/*
 * Keeps a bounded history of alarms in which an entry without a cleared time counts as open. Take
 * opens and closes entries from monitor events, EndOpen closes whatever is left, and Worst looks
 * only at the open ones.
 */
#include "alarm_log.h"

#include <algorithm>

namespace velmora {

void AlarmLog::Take(const std::vector<AlarmEvent>& events, TrendTimeMs timeMs) {
    for (const AlarmEvent& event : events) {
        if (event.kind == AlarmEvent::Kind::Raised) {
            entries_.push_back({event.axis, event.level, timeMs, event.value, {}, {}});
            if (entries_.size() > kCapacity) {
                entries_.pop_front();
            }
        } else {
            // Searched from the newest end, so the latest open alarm of that axis and level is the
            // one closed.
            const auto open = std::find_if(entries_.rbegin(), entries_.rend(), [&](const auto& e) {
                return e.axis == event.axis && e.level == event.level && !e.clearedMs;
            });
            // There may be no match, since the entry can have been dropped at capacity or already
            // ended by EndOpen.
            if (open != entries_.rend()) {
                open->clearedMs = timeMs;
                open->clearedValueMmS = event.value;
            }
        }
        ++version_;
    }
}

std::vector<AlarmLogEntry> AlarmLog::EndOpen(TrendTimeMs timeMs) {
    std::vector<AlarmLogEntry> ended;
    for (AlarmLogEntry& entry : entries_) {
        if (!entry.clearedMs) {
            entry.clearedMs = timeMs;
            ended.push_back(entry);
        }
    }
    if (!ended.empty()) {
        ++version_;
    }
    return ended;
}

AlarmLevel AlarmLog::Worst() const {
    AlarmLevel worst = AlarmLevel::None;
    for (const AlarmLogEntry& entry : entries_) {
        if (!entry.clearedMs) {
            // Relies on the enumerators of AlarmLevel being declared in rising severity.
            worst = std::max(worst, entry.level);
        }
    }
    return worst;
}

}  // namespace velmora
