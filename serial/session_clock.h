#pragma once

#include <chrono>

namespace velmora {

// The timers of a sensor session. Poll repeats at its period; the others fire once.
enum class SessionTimer : int {
    ModeDetect,     // after opening: is a frame already under way?
    ModeDecide,     // after the probe request: who answered?
    ReplyTimeout,   // a request without a complete reply
    CommandAnswer,  // a configuration command unacknowledged for too long
    Poll,           // the next read request (or the pending command)
    Reopen,         // try a lost device again
    // Started with 0 ms when an acknowledgement arrived: it is handled once the bytes that
    // carried it have been dealt with, outside the port's receive handler.
    Acknowledgement,
};
inline constexpr int kSessionTimerCount = 7;

// Time as a session sees it: timers it starts and stops, and the current time. The window
// maps them onto its timer table and poll worker, the command line onto Qt timers, tests
// onto virtual time. A timer that fires calls SensorSession::OnTimer on the session's
// thread; starting a running timer restarts its period.
class SessionClock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~SessionClock() = default;
    virtual void Start(SessionTimer timer, std::chrono::milliseconds period) = 0;
    virtual void Stop(SessionTimer timer) = 0;
    virtual bool IsActive(SessionTimer timer) const = 0;
    virtual TimePoint Now() const = 0;
};

}  // namespace velmora
