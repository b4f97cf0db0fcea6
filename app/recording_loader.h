#pragma once

#include <QObject>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "record/recording_reader.h"

namespace velmora {

// Reads a recording on a thread of its own, so the window stays responsive: progress and
// the end are told on the UI thread. Cancelling ends the reading at its next check (every
// 4096 rows and every 4 MiB); destroying the loader cancels it and waits for the thread.
class RecordingLoader : public QObject {
    Q_OBJECT
  public:
    explicit RecordingLoader(QObject* parent = nullptr);
    ~RecordingLoader() override;

    // Starts reading; false while a reading is under way. The options' progress callback
    // and cancel flag are the loader's own.
    bool Start(std::vector<std::string> paths, RecordingReadOptions options = {});
    void Cancel();
    bool Running() const { return running_; }
    // After finished(): the result (once).
    RecordingReadResult TakeResult();

  signals:
    // `fraction` of the bytes read (0 to 1), `rows` so far.
    void progressed(double fraction, qulonglong rows);
    void finished();

  private:
    void Join();

    std::thread thread_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;  // UI thread only
    std::mutex resultLock_;
    RecordingReadResult result_;
    // Progress reports waiting for the UI thread: at most one at a time.
    std::atomic<bool> progressQueued_{false};
};

}  // namespace velmora
