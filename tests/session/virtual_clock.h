#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "serial/session_clock.h"

namespace velmora::test {

// Time that moves only when a test says so. Session timers and other events (bytes
// arriving) run in the order of their times, ties in the order they were set.
class VirtualClock : public SessionClock {
  public:
    using Duration = std::chrono::steady_clock::duration;

    void SetHandler(std::function<void(SessionTimer)> handler) { handler_ = std::move(handler); }

    void Start(SessionTimer timer, std::chrono::milliseconds period) override;
    void Stop(SessionTimer timer) override { timers_[Index(timer)].active = false; }
    bool IsActive(SessionTimer timer) const override { return timers_[Index(timer)].active; }
    TimePoint Now() const override { return TimePoint{} + now_; }

    // Runs `what` at `delay` from now.
    void After(Duration delay, std::function<void()> what);
    // Runs everything due within `span`; the clock then stands at its end.
    void Advance(Duration span);
    // Time since the clock was made.
    Duration Elapsed() const { return now_; }

  private:
    struct Timer {
        bool active = false;
        Duration due{};
        Duration period{};
        uint64_t order = 0;
    };
    static size_t Index(SessionTimer timer) { return static_cast<size_t>(timer); }

    Duration now_{std::chrono::hours(1)};  // no event is ever due at zero
    std::array<Timer, kSessionTimerCount> timers_{};
    std::multimap<std::pair<Duration, uint64_t>, std::function<void()>> events_;
    uint64_t order_ = 0;
    std::function<void(SessionTimer)> handler_;
};

}  // namespace velmora::test
