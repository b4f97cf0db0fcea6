/*
 * Runs each session timer as its own QTimer, found by the enum's value, and passes timeouts to one
 * shared handler along with the timer's identity. Starting a timer that is already running
 * restarts it with the new period.
 */
#include "qt_session_clock.h"

namespace velmora {

QtSessionClock::QtSessionClock() {
    for (int id = 0; id < kSessionTimerCount; ++id) {
        const auto timer = static_cast<SessionTimer>(id);
        // Poll repeats until it is stopped; the others fire once and have to be started again.
        timers_[id].setSingleShot(timer != SessionTimer::Poll);
        // The reply timeout and the poll period are short: coarse timers would stretch them.
        timers_[id].setTimerType(Qt::PreciseTimer);
        QObject::connect(&timers_[id], &QTimer::timeout, &timers_[id], [this, timer] {
            if (handler_) {
                handler_(timer);
            }
        });
    }
}

void QtSessionClock::Start(SessionTimer timer, std::chrono::milliseconds period) {
    timers_[static_cast<int>(timer)].start(period);
}

void QtSessionClock::Stop(SessionTimer timer) {
    QTimer& t = timers_[static_cast<int>(timer)];
    if (t.isActive()) {
        t.stop();
    }
}

bool QtSessionClock::IsActive(SessionTimer timer) const {
    return timers_[static_cast<int>(timer)].isActive();
}

}  // namespace velmora
