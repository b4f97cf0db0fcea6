#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "record/trend_reader.h"

namespace velmora {

// A draw of the trend the window asks for.
struct TrendRequest {
    std::string path;  // the trend database
    TrendSensorKey sensor;
    TrendTimeMs fromMs = 0;
    TrendTimeMs toMs = 0;
    std::size_t maxPoints = 2000;
    int serial = 0;  // the asker's number, given back with the answer
};

struct TrendAnswer {
    TrendRequest request;
    bool ok = false;
    bool sensorKnown = false;  // the database holds the sensor
    std::string error;         // why the database could not be read
    TrendSeries series;
};

// Reads the trend on a thread of its own, so a long range never holds up the window. A new
// request replaces one not yet begun; the reader's connection stays open between requests.
class TrendQueryWorker {
  public:
    // `answered` runs on the worker's thread: hand the answer over to your own.
    explicit TrendQueryWorker(std::function<void(TrendAnswer)> answered);
    // Waits for the request under way; the one waiting is dropped.
    ~TrendQueryWorker();
    TrendQueryWorker(const TrendQueryWorker&) = delete;
    TrendQueryWorker& operator=(const TrendQueryWorker&) = delete;

    void Request(TrendRequest request);

  private:
    void Run();
    TrendAnswer Answer(const TrendRequest& request);

    std::function<void(TrendAnswer)> answered_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    std::optional<TrendRequest> pending_;
    bool stopping_ = false;
    // The worker's own.
    TrendReader reader_;
    std::string readerPath_;
    std::thread thread_;
};

}  // namespace velmora
