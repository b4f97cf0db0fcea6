/*
 * Passes trend requests from the asking thread to one worker thread through a single slot under a
 * mutex, and hands each answer to the callback. The slot is emptied before the database is read,
 * so asking does not wait for a reading.
 */
#include "trend_query_worker.h"

namespace velmora {

// thread_ is declared last, so every member that Run uses exists before the thread starts.
TrendQueryWorker::TrendQueryWorker(std::function<void(TrendAnswer)> answered)
    : answered_(std::move(answered)), thread_(&TrendQueryWorker::Run, this) {}

TrendQueryWorker::~TrendQueryWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        pending_.reset();
    }
    wake_.notify_all();
    thread_.join();
}

void TrendQueryWorker::Request(TrendRequest request) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = std::move(request);
    }
    wake_.notify_all();
}

void TrendQueryWorker::Run() {
    for (;;) {
        TrendRequest request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
            if (stopping_) {
                return;
            }
            request = std::move(*pending_);
            pending_.reset();
        }
        // Runs unlocked: a request or stop that arrives meanwhile is found by the wait's
        // condition, even though its wake-up reached nobody.
        answered_(Answer(request));
    }
}

TrendAnswer TrendQueryWorker::Answer(const TrendRequest& request) {
    TrendAnswer answer;
    answer.request = request;
    // A file that could not be read before (missing, not yet a trend) is tried afresh.
    if (readerPath_ != request.path) {
        readerPath_.clear();
        if (!reader_.Open(request.path, &answer.error)) {
            return answer;
        }
        readerPath_ = request.path;
    }
    std::optional<std::int64_t> id;
    if (!reader_.FindSensor(request.sensor, &id, &answer.error)) {
        // Forgetting the path makes the next request open the file again, even for the same path.
        readerPath_.clear();
        return answer;
    }
    answer.ok = true;
    answer.sensorKnown = id.has_value();
    // An unknown sensor is still a successful answer, with its series left unfilled.
    if (!id) {
        return answer;
    }
    const TrendQuery query{*id, request.fromMs, request.toMs, request.maxPoints};
    if (!reader_.Query(query, &answer.series, &answer.error)) {
        answer.ok = false;
        readerPath_.clear();
    }
    return answer;
}

}  // namespace velmora
