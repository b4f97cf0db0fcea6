#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora {

// The poll worker: one thread, created paused, that runs one cycle and then sleeps for a
// period, over and over. It pauses only at a cycle boundary, never in the middle of a
// hand-over to the UI thread. Stop() ends and joins it; a hand-over it is waiting on is
// abandoned, so stopping never waits for the UI thread and cannot deadlock with it.
class PollWorker {
  public:
    // One cycle, on the worker thread; it hands frames over with SendToUi.
    using Cycle = std::function<void()>;
    using Period = std::function<std::chrono::milliseconds()>;

    PollWorker() = default;
    ~PollWorker();
    PollWorker(const PollWorker&) = delete;
    PollWorker& operator=(const PollWorker&) = delete;

    // Creates the thread, paused.
    void Create(Cycle cycle, Period period);
    bool Created() const { return thread_.joinable(); }
    void Pause();
    void Resume();
    // Ends the loop and waits for the thread. Safe to call more than once.
    void Stop();

    // From the worker thread: runs `call` on the thread of `context` and waits until it has
    // run. False (and `call` not run) when the worker is being stopped or `context` is gone.
    bool SendToUi(QObject* context, std::function<void()> call);

  private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        bool run = true;
        bool paused = true;
        unsigned long long sent = 0;
        unsigned long long done = 0;
    };

    void Loop(Cycle cycle, Period period);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::thread thread_;
};

}  // namespace velmora
