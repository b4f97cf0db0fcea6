#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <vector>

namespace velmora {

// The steps of an unattended run (--record-after, --quit-after, ...): each at a time
// counted from Start(), run by one precise timer in time order, steps of equal time in
// the order they were added. Start() comes before the window is built, so that the run
// ends on time even when start-up shows a message box: a step that needs the window
// waits until WindowReady(), a closing step runs at its time in any case, and closing
// drops every step not yet run.
class UnattendedRun {
  public:
    enum class Kind { OnWindow, Closing };

    UnattendedRun();
    UnattendedRun(const UnattendedRun&) = delete;
    UnattendedRun& operator=(const UnattendedRun&) = delete;

    // Before Start(). A time of 0 or less means as soon as the window is ready.
    void Add(int ms, Kind kind, std::function<void()> step);
    void Start();
    // The window is built: the steps that fell due meanwhile run now, in order.
    void WindowReady();
    // Closing for another reason (a signal): no further step runs.
    void Cancel();

  private:
    struct Step {
        int ms;
        Kind kind;
        std::function<void()> run;
        bool done = false;
    };

    void RunDue();
    void ArmTimer();

    std::vector<Step> steps_;
    QElapsedTimer clock_;
    QTimer timer_;
    bool windowReady_ = false;
};

}  // namespace velmora
