/*
 * Runs ReadRecording on a worker thread and brings its progress and its end back as calls queued
 * on the loader's own thread. The worker stores the result under resultLock_ before it queues the
 * end, so a slot of finished() finds it with TakeResult().
 */
#include "recording_loader.h"

#include "app/queued_call.h"

namespace velmora {

RecordingLoader::RecordingLoader(QObject* parent) : QObject(parent) {}

RecordingLoader::~RecordingLoader() {
    cancel_ = true;
    Join();
}

void RecordingLoader::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool RecordingLoader::Start(std::vector<std::string> paths, RecordingReadOptions options) {
    if (running_) {
        return false;
    }
    // Assigning to a std::thread that is still joinable would terminate the program.
    Join();
    cancel_ = false;
    running_ = true;
    // Replaces whatever flag the caller set; the pointer stays good because the destructor joins
    // before cancel_ goes.
    options.cancel = &cancel_;
    options.progress = [this](double fraction, std::size_t rows) {
        // The UI thread hears the newest figures once per event loop turn, never a queue
        // of stale ones.
        if (!progressQueued_.exchange(true)) {
            PostToThreadOf(this, [this, fraction, rows] {
                progressQueued_ = false;
                emit progressed(fraction, static_cast<qulonglong>(rows));
            });
        }
    };
    thread_ = std::thread([this, paths = std::move(paths), options = std::move(options)] {
        RecordingReadResult result = ReadRecording(paths, options);
        {
            std::lock_guard<std::mutex> guard(resultLock_);
            result_ = std::move(result);
        }
        PostToThreadOf(this, [this] {
            Join();
            // Cleared after the join and before the signal, so a slot of finished() can call
            // Start() again at once.
            running_ = false;
            emit finished();
        });
    });
    return true;
}

void RecordingLoader::Cancel() {
    cancel_ = true;
}

RecordingReadResult RecordingLoader::TakeResult() {
    std::lock_guard<std::mutex> guard(resultLock_);
    return std::move(result_);
}

}  // namespace velmora
