#pragma once

#include <QTimer>
#include <array>
#include <functional>

#include "serial/session_clock.h"

namespace velmora {

// A session's timers as Qt timers on the calling thread's event loop.
class QtSessionClock : public SessionClock {
  public:
    QtSessionClock();
    // Where a timer that fired goes (the session's OnTimer); set before any timer runs.
    void SetHandler(std::function<void(SessionTimer)> handler) { handler_ = std::move(handler); }

    void Start(SessionTimer timer, std::chrono::milliseconds period) override;
    void Stop(SessionTimer timer) override;
    bool IsActive(SessionTimer timer) const override;
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }

  private:
    std::array<QTimer, kSessionTimerCount> timers_;
    std::function<void(SessionTimer)> handler_;
};

}  // namespace velmora
