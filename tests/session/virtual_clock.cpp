/*
 * Keeps session timers and one-off callbacks on one virtual time line. Start and After only record
 * a due time; Advance then takes the earliest entry, sets the clock to it and runs it, until
 * nothing is left within the span.
 */
#include "virtual_clock.h"

namespace velmora::test {

void VirtualClock::Start(SessionTimer timer, std::chrono::milliseconds period) {
    timers_[Index(timer)] = {true, now_ + period, period, order_++};
}

void VirtualClock::After(Duration delay, std::function<void()> what) {
    events_.emplace(std::make_pair(now_ + delay, order_++), std::move(what));
}

void VirtualClock::Advance(Duration span) {
    const Duration end = now_ + span;
    for (;;) {
        // The earliest of the timers and the events, ties in the order they were set.
        int timer = -1;
        // UINT64_MAX as the order lets what is due exactly at the end still run: for a span of 100
        // ms, a timer due in 100 ms fires and one due in 101 ms waits.
        std::pair<Duration, uint64_t> next{end, UINT64_MAX};
        for (size_t i = 0; i < timers_.size(); ++i) {
            const Timer& t = timers_[i];
            if (t.active && std::make_pair(t.due, t.order) < next) {
                next = {t.due, t.order};
                timer = static_cast<int>(i);
            }
        }
        const auto event = events_.begin();
        const bool eventFirst = event != events_.end() && event->first < next;
        if (!eventFirst && timer < 0) {
            break;
        }
        if (eventFirst) {
            now_ = event->first.first;
            const std::function<void()> what = std::move(event->second);
            events_.erase(event);
            what();
            continue;
        }
        Timer& t = timers_[static_cast<size_t>(timer)];
        now_ = t.due;
        const auto fired = static_cast<SessionTimer>(timer);
        // Settled before the handler is called, so a Stop or Start made there holds.
        if (fired == SessionTimer::Poll) {
            t.due += t.period;
            t.order = order_++;
        } else {
            t.active = false;
        }
        if (handler_) {
            handler_(fired);
        }
    }
    now_ = end;
}

}  // namespace velmora::test
