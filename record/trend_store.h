#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "record_failure.h"
#include "trend_types.h"
#include "trend_writer.h"

namespace velmora {

struct TrendStoreOptions {
    // Queued rows go into the database in one transaction this often; a killed program
    // loses about this much.
    std::chrono::milliseconds commitPeriod{1000};
    // While the database cannot be written, a new attempt this often.
    std::chrono::milliseconds retryPeriod{5000};
    // How long one write waits for another program's lock before it counts as failed.
    std::chrono::milliseconds busyTimeout{1000};
    // Entries the callers may queue between two commits; beyond it they are dropped.
    std::size_t queueCapacity = 3600;
    // Entries kept in memory while the database cannot be written (an hour of one sensor);
    // beyond it the oldest seconds are dropped.
    std::size_t backlogCapacity = 3600;
    TrendRetention retention;
    // Old rows are deleted this often, at most pruneChunk rows of a table and sensor axis at
    // a time (the next chunk follows at the next commit).
    std::chrono::milliseconds prunePeriod{60000};
    int pruneChunk = 20000;
    // The present for pruning; empty: the system clock.
    std::function<std::chrono::system_clock::time_point()> clock;
};

// Totals since the store was made.
struct TrendStoreCounters {
    std::uint64_t queued = 0;   // entries taken by Queue*
    std::uint64_t written = 0;  // entries in the database
    std::uint64_t dropped = 0;  // entries given up: a full queue, a full backlog, the end
    // Entries refused: a number SQLite cannot keep (NaN, inf), an unknown zone or sensor.
    std::uint64_t refused = 0;
};

// The trend database `trend.sqlite` and its one writer thread `trendWriter`. Callers only
// queue entries, which costs them a lock and a copy; the writer commits what is queued every
// commitPeriod and deletes rows past their retention.
//
// When the database cannot be written (locked by another program, read-only, damaged, not a
// database, a full disk) the failure is reported once, the entries wait in a bounded backlog
// and the writer tries again every retryPeriod; once a write succeeds it says so with the
// number of entries lost meanwhile.
//
// Threads: Start, Finish and the destructor are called from one thread. AddSensor and the
// Queue functions may be called from any thread and never wait for the database. The
// callbacks run on the writer thread: a window posts their content to its own thread and
// must not block on it (Finish waits for the writer); they must not call Finish.
class TrendStore {
  public:
    // The first failure of an episode, with the database's path; also, once per Start, the
    // queue overflowing ("the trend's writer falls behind: rows are dropped").
    using FailureReport = std::function<void(const RecordFailure& failure)>;
    // The database is written again after a failure; `entriesLost` were given up since the
    // last write that succeeded.
    using Resumed = std::function<void(const std::string& path, std::uint64_t entriesLost)>;

    explicit TrendStore(std::string path, TrendStoreOptions options = {});
    // Finish.
    ~TrendStore();
    TrendStore(const TrendStore&) = delete;
    TrendStore& operator=(const TrendStore&) = delete;

    // Set these before Start.
    void SetFailureCallback(FailureReport callback);
    void SetResumedCallback(Resumed callback);

    // Starts the writer; entries queued before are written too.
    void Start();
    // Writes what is queued (one last attempt), then ends the writer. Entries that still
    // cannot be written are counted as dropped.
    void Finish();

    using SensorHandle = std::uint32_t;
    // The handle of a sensor for the Queue functions; the same key gives the same handle.
    // A sensor new to this store first closes the alarms an earlier run left open (at the
    // last second stored before now).
    SensorHandle AddSensor(const TrendSensorKey& key);

    // Each returns false when the entry was dropped (the queue is full) or refused.
    bool QueueSecond(SensorHandle sensor, const TrendSecond& second);
    bool QueueAlarmRaised(SensorHandle sensor, TrendAxis axis, TrendAlarmLevel level,
                          TrendTimeMs timeMs, double valueMmS);
    bool QueueAlarmCleared(SensorHandle sensor, TrendAxis axis, TrendAlarmLevel level,
                           TrendTimeMs timeMs);

    TrendStoreCounters Counters() const;
    const std::string& Path() const { return path_; }

  private:
    bool Queue(const TrendEntry& entry);
    void RunWriter();
    void KeepInBacklog(std::vector<TrendEntry>& backlog, std::vector<TrendEntry>& taken);
    void NoteOverflow();
    void Report(const std::string& reason);
    void ReportFailure(const std::string& reason);
    void EndFailure();
    TrendTimeMs NowMs() const;

    const std::string path_;
    const TrendStoreOptions options_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    std::vector<TrendEntry> queue_;
    std::vector<TrendEntry> started_;  // sensors new to this store, ahead of the queue
    std::vector<TrendSensorKey> sensors_;
    bool stopping_ = false;
    FailureReport failureReport_;
    Resumed resumed_;

    std::atomic<std::uint64_t> queued_{0};
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint64_t> refused_{0};
    std::atomic<std::uint64_t> overflowed_{0};  // the part of dropped_ lost to a full queue

    // Touched by the writer thread only.
    bool failing_ = false;
    bool overflowReported_ = false;
    std::uint64_t overflowSeen_ = 0;
    std::uint64_t lostSinceWrite_ = 0;

    // Touched by the controlling thread only.
    std::thread trendWriter_;
};

}  // namespace velmora
