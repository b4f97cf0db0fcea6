#include "unattended_run.h"

#include <algorithm>

namespace velmora {

UnattendedRun::UnattendedRun() {
    timer_.setSingleShot(true);
    // Coarse timers may fire 5 % early or late, which can swap two steps close in time.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { RunDue(); });
}

void UnattendedRun::Add(int ms, Kind kind, std::function<void()> step) {
    steps_.push_back({std::max(ms, 0), kind, std::move(step)});
}

void UnattendedRun::Start() {
    std::stable_sort(steps_.begin(), steps_.end(),
                     [](const Step& a, const Step& b) { return a.ms < b.ms; });
    clock_.start();
    ArmTimer();
}

void UnattendedRun::WindowReady() {
    windowReady_ = true;
    RunDue();
}

void UnattendedRun::Cancel() {
    for (Step& step : steps_) {
        step.done = true;
    }
    timer_.stop();
}

// A step may open a message box, whose event loop can run this again: each step is
// marked done before it runs, and the list is walked afresh.
void UnattendedRun::RunDue() {
    if (!clock_.isValid()) {
        return;
    }
    for (size_t i = 0; i < steps_.size(); ++i) {
        if (steps_[i].done) {
            continue;
        }
        if (steps_[i].ms > clock_.elapsed()) {
            break;
        }
        if (steps_[i].kind == Kind::OnWindow && !windowReady_) {
            continue;  // held while the window is being built
        }
        steps_[i].done = true;
        if (steps_[i].kind == Kind::Closing) {
            Cancel();
            steps_[i].run();
            return;
        }
        steps_[i].run();
    }
    ArmTimer();
}

void UnattendedRun::ArmTimer() {
    const qint64 now = clock_.elapsed();
    for (const Step& step : steps_) {
        if (!step.done && step.ms > now) {
            timer_.start(static_cast<int>(step.ms - now));
            return;
        }
    }
    timer_.stop();
}

}  // namespace velmora
