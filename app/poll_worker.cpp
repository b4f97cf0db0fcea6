/*
 * Runs a repeating cycle on its own thread and lets that thread hand calls to the UI thread and
 * wait for them. One mutex and condition variable serve pausing, stopping and hand-overs, so each
 * wait names its own condition. Stopping is final, as run is never set back to true.
 */
#include "poll_worker.h"

#include "app/queued_call.h"

namespace velmora {

PollWorker::~PollWorker() {
    Stop();
}

void PollWorker::Create(Cycle cycle, Period period) {
    if (thread_.joinable()) {
        return;
    }
    thread_ = std::thread(
        [this, cycle = std::move(cycle), period = std::move(period)] { Loop(cycle, period); });
}

void PollWorker::Pause() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->paused = true;
}

void PollWorker::Resume() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->paused = false;
    }
    shared_->wake.notify_all();
}

void PollWorker::Stop() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->run = false;
    }
    shared_->wake.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void PollWorker::Loop(Cycle cycle, Period period) {
    Shared& s = *shared_;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(s.mutex);
            s.wake.wait(lock, [&s] { return !s.run || !s.paused; });
            if (!s.run) {
                return;
            }
        }
        // Runs unlocked, because SendToUi takes the same mutex.
        cycle();
        const std::chrono::milliseconds pause = period();
        std::unique_lock<std::mutex> lock(s.mutex);
        // Only a stop cuts the period short; Pause and Resume take effect at the top of the loop.
        s.wake.wait_for(lock, pause, [&s] { return !s.run; });
        if (!s.run) {
            return;
        }
    }
}

bool PollWorker::SendToUi(QObject* context, std::function<void()> call) {
    // The queued call holds its own reference, so the state outlives the worker if the call runs
    // late.
    std::shared_ptr<Shared> shared = shared_;
    unsigned long long ticket;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (!shared->run) {
            return false;
        }
        ticket = ++shared->sent;
    }
    const bool posted = PostToThreadOf(context, [shared, ticket, call = std::move(call)] {
        bool run;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            run = shared->run;
        }
        if (run) {
            call();
        }
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->done = ticket;
        }
        shared->wake.notify_all();
    });
    if (!posted) {
        return false;
    }
    std::unique_lock<std::mutex> lock(shared->mutex);
    // Waiting for run as well lets Stop() join while the UI thread has not reached the call.
    shared->wake.wait(lock, [&] { return !shared->run || shared->done >= ticket; });
    return shared->done >= ticket;
}

}  // namespace velmora
