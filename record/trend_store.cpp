/*
 * Takes trend entries from any thread into a bounded queue and has one writer thread put them into
 * the database in batches. Each round the writer swaps the queue out under the mutex, adds it to
 * its private backlog and, with the lock released, tries to write. A failed attempt leaves the
 * backlog for a later round; a successful one clears it. The atomic counters are shared by both
 * sides, while the failure flags belong to the writer and are reset in Start before the thread
 * exists.
 */
#include "trend_store.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <system_error>
#include <utility>

#include "trend_schema.h"

namespace velmora {
namespace {

// Entries that callers queued, as opposed to the store's own sensor announcements.
std::uint64_t CallerEntries(const std::vector<TrendEntry>& entries) {
    // Sensor announcements are left out so that the counters and the backlog limit cover the same
    // entries the callers queued.
    return static_cast<std::uint64_t>(std::count_if(
        entries.begin(), entries.end(),
        [](const TrendEntry& entry) { return entry.kind != TrendEntry::Kind::SensorStarted; }));
}

// Values outside the enumerations come only from a cast; they must not reach an index.
bool KnownAlarm(TrendAxis axis, TrendAlarmLevel level) {
    const int axisIndex = static_cast<int>(axis);
    return axisIndex >= 0 && axisIndex < kTrendAxes &&
           (level == TrendAlarmLevel::Alert || level == TrendAlarmLevel::Danger);
}

std::string FailureReason(const std::exception& error) {
    // SqliteError is tried first because its codes give a precise text; anything else, such as a
    // failed allocation, ends at the general text below.
    if (const auto* sqlite = dynamic_cast<const SqliteError*>(&error)) {
        return TrendFailureReason(*sqlite);
    }
    if (dynamic_cast<const TrendFileRefused*>(&error) != nullptr) {
        return error.what();
    }
    return std::string("cannot write the database: ") + error.what();
}

}  // namespace

TrendStore::TrendStore(std::string path, TrendStoreOptions options)
    : path_(std::move(path)), options_(std::move(options)) {
    // Reads the member, since the parameter has been moved from. Reserving the full capacity keeps
    // push_back under the lock from allocating.
    queue_.reserve(options_.queueCapacity);
}

TrendStore::~TrendStore() {
    Finish();
}

void TrendStore::SetFailureCallback(FailureReport callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    failureReport_ = std::move(callback);
}

void TrendStore::SetResumedCallback(Resumed callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    resumed_ = std::move(callback);
}

void TrendStore::Start() {
    // A second Start while the writer exists does nothing; after Finish the thread is no longer
    // joinable and a new one can begin.
    if (trendWriter_.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
    }
    // The writer is not running: its state is ours to reset. Each start says its own failures.
    failing_ = false;
    overflowReported_ = false;
    lostSinceWrite_ = 0;
    try {
        // If this throws, trendWriter_ stays unjoinable, so Finish does not wait for it and a
        // later Start may try again. The report then runs on the caller's thread.
        trendWriter_ = std::thread(&TrendStore::RunWriter, this);
    } catch (const std::system_error& error) {
        Report(std::string("cannot start the trend's writer: ") + error.what());
    }
}

void TrendStore::Finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that the writer cannot test the flag, miss the change and then
        // sleep through the notification.
        stopping_ = true;
    }
    wake_.notify_all();
    if (trendWriter_.joinable()) {
        trendWriter_.join();
    }
}

TrendStore::SensorHandle TrendStore::AddSensor(const TrendSensorKey& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The handle is the key's index in sensors_. Keys are never removed or reordered, so a handle
    // stays valid for the life of the store.
    const auto known = std::find(sensors_.begin(), sensors_.end(), key);
    if (known != sensors_.end()) {
        return static_cast<SensorHandle>(known - sensors_.begin());
    }
    const auto handle = static_cast<SensorHandle>(sensors_.size());
    sensors_.push_back(key);
    TrendEntry started;
    started.kind = TrendEntry::Kind::SensorStarted;
    started.sensor = handle;
    started.timeMs = NowMs();
    // Goes to its own list, so a full queue cannot lose the announcement.
    started_.push_back(started);
    return handle;
}

bool TrendStore::QueueSecond(SensorHandle sensor, const TrendSecond& second) {
    if (!IsStorable(second)) {
        ++refused_;
        return false;
    }
    TrendEntry entry;
    entry.kind = TrendEntry::Kind::Second;
    entry.sensor = sensor;
    entry.second = second;
    return Queue(entry);
}

bool TrendStore::QueueAlarmRaised(SensorHandle sensor, TrendAxis axis, TrendAlarmLevel level,
                                  TrendTimeMs timeMs, double valueMmS) {
    if (!std::isfinite(valueMmS) || !KnownAlarm(axis, level)) {
        ++refused_;
        return false;
    }
    TrendEntry entry;
    entry.kind = TrendEntry::Kind::AlarmRaised;
    entry.sensor = sensor;
    entry.axis = axis;
    entry.level = level;
    entry.timeMs = timeMs;
    entry.valueMmS = valueMmS;
    return Queue(entry);
}

bool TrendStore::QueueAlarmCleared(SensorHandle sensor, TrendAxis axis, TrendAlarmLevel level,
                                   TrendTimeMs timeMs) {
    if (!KnownAlarm(axis, level)) {
        ++refused_;
        return false;
    }
    TrendEntry entry;
    entry.kind = TrendEntry::Kind::AlarmCleared;
    entry.sensor = sensor;
    entry.axis = axis;
    entry.level = level;
    entry.timeMs = timeMs;
    return Queue(entry);
}

bool TrendStore::Queue(const TrendEntry& entry) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Handles are dense indexes: with two sensors added, 0 and 1 pass and 2 is refused.
        if (entry.sensor >= sensors_.size()) {
            ++refused_;
            return false;
        }
        // The writer is not woken here; the entry waits for the end of the commit period.
        if (queue_.size() < options_.queueCapacity) {
            queue_.push_back(entry);
            ++queued_;
            return true;
        }
    }
    // Counted twice on purpose: dropped_ is the public total, overflowed_ lets the writer notice
    // the loss and report it.
    ++dropped_;
    ++overflowed_;
    return false;
}

TrendStoreCounters TrendStore::Counters() const {
    TrendStoreCounters counters;
    // The counters are read one after another without a lock, so they need not describe the same
    // instant while others are queueing.
    counters.queued = queued_;
    counters.written = written_;
    counters.dropped = dropped_;
    counters.refused = refused_;
    return counters;
}

void TrendStore::RunWriter() {
    using Clock = std::chrono::steady_clock;
    std::vector<TrendEntry> taken;
    taken.reserve(options_.queueCapacity);
    std::vector<TrendEntry> backlog;
    std::vector<TrendSensorKey> sensors;
    std::unique_ptr<TrendWriter> writer;
    // Opening at once finds a file that cannot be used before the first rows arrive.
    Clock::time_point nextAttempt = Clock::now();
    Clock::time_point nextPrune = nextAttempt;
    for (bool stopping = false; !stopping;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Ends early only for stopping; otherwise the whole commit period passes, which is
            // what gathers entries into a batch.
            wake_.wait_for(lock, options_.commitPeriod, [this] { return stopping_; });
            stopping = stopping_;
            // The callers go on with the emptied buffer; its capacity stays.
            taken.swap(queue_);
            if (!started_.empty()) {
                // Announcements go ahead of the rows taken with them. Both lists are emptied under
                // the same lock, so no row of a new sensor can reach the backlog before its
                // announcement.
                taken.insert(taken.begin(), started_.begin(), started_.end());
                started_.clear();
            }
            // The list only grows, so comparing sizes is enough to notice a change and the copy is
            // rarely made.
            if (sensors.size() != sensors_.size()) {
                sensors = sensors_;
            }
        }
        KeepInBacklog(backlog, taken);
        NoteOverflow();
        const Clock::time_point now = Clock::now();
        const bool pruneDue = now >= nextPrune && !stopping;
        // During a failure entries still gather in the backlog, but the file is left alone until
        // nextAttempt. Stopping overrides that wait to allow one last attempt.
        if ((backlog.empty() && !pruneDue) || (now < nextAttempt && !stopping)) {
            continue;
        }
        try {
            if (!writer) {
                writer = std::make_unique<TrendWriter>(
                    path_, static_cast<int>(options_.busyTimeout.count()));
            }
            if (!backlog.empty()) {
                writer->Write(backlog, sensors);
                written_ += CallerEntries(backlog);
                // Cleared before pruning starts, so an exception from Prune cannot cause these
                // rows to be written a second time.
                backlog.clear();
            }
            EndFailure();
            if (pruneDue) {
                const bool more = writer->Prune(NowMs(), options_.retention, options_.pruneChunk);
                // When more rows remain, the next round is due at once, about one commit period
                // later; otherwise pruning rests for prunePeriod.
                nextPrune = more ? now : now + options_.prunePeriod;
            }
        } catch (const std::exception& error) {
            // A new connection next time: nothing learnt on this one is trusted.
            writer.reset();
            ReportFailure(FailureReason(error));
            // Counted from the time taken before the attempt, so waiting for a lock uses up part
            // of the retry period.
            nextAttempt = now + options_.retryPeriod;
        }
    }
    // Empty after a successful last write, so this adds only what was really left behind.
    dropped_ += CallerEntries(backlog);
}

void TrendStore::KeepInBacklog(std::vector<TrendEntry>& backlog, std::vector<TrendEntry>& taken) {
    backlog.insert(backlog.end(), taken.begin(), taken.end());
    taken.clear();
    const std::uint64_t entries = CallerEntries(backlog);
    if (entries <= options_.backlogCapacity) {
        return;
    }
    // With a capacity of 3600, a backlog of 3500 plus 200 new entries gives 3700, so 100 are
    // dropped.
    std::uint64_t toDrop = entries - options_.backlogCapacity;
    dropped_ += toDrop;
    lostSinceWrite_ += toDrop;
    // Both passes share toDrop by reference: if 100 must go and 60 are seconds, the first pass
    // removes 60 and the second takes the other 40 from the alarms. At zero nothing more is
    // removed.
    const auto dropOldest = [&](auto&& which) {
        backlog.erase(std::remove_if(backlog.begin(), backlog.end(),
                                     [&](const TrendEntry& entry) {
                                         if (toDrop == 0 || !which(entry)) {
                                             return false;
                                         }
                                         --toDrop;
                                         return true;
                                     }),
                      backlog.end());
    };
    // The oldest seconds go first: alarms are few and worth more. Should alarms alone
    // overflow it, the oldest of them go too; the store's own sensor entries stay.
    dropOldest([](const TrendEntry& entry) { return entry.kind == TrendEntry::Kind::Second; });
    dropOldest(
        [](const TrendEntry& entry) { return entry.kind != TrendEntry::Kind::SensorStarted; });
}

void TrendStore::NoteOverflow() {
    // Read once into a local, since callers may raise it meanwhile; a second read could skip
    // entries that were never added to lostSinceWrite_.
    const std::uint64_t overflowed = overflowed_;
    if (overflowed == overflowSeen_) {
        return;
    }
    lostSinceWrite_ += overflowed - overflowSeen_;
    overflowSeen_ = overflowed;
    if (!overflowReported_) {
        overflowReported_ = true;
        Report("the trend's writer falls behind: rows are dropped");
    }
}

void TrendStore::Report(const std::string& reason) {
    FailureReport callback;
    {
        // The callback is copied and then called without the lock, so it may itself queue entries
        // or add a sensor without deadlocking.
        std::lock_guard<std::mutex> lock(mutex_);
        callback = failureReport_;
    }
    if (callback) {
        callback({path_, reason});
    }
}

void TrendStore::ReportFailure(const std::string& reason) {
    if (failing_) {
        return;
    }
    failing_ = true;
    Report(reason);
}

void TrendStore::EndFailure() {
    // Reset even when nothing was failing, so that losses from a healthy stretch are not charged
    // to the next failure.
    const std::uint64_t lost = std::exchange(lostSinceWrite_, 0);
    if (!failing_) {
        return;
    }
    failing_ = false;
    Resumed callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        callback = resumed_;
    }
    if (callback) {
        callback(path_, lost);
    }
}

TrendTimeMs TrendStore::NowMs() const {
    // Serves pruning and sensor announcements; the retry and prune schedules use the steady clock,
    // so a changed wall clock does not shift them.
    const auto now = options_.clock ? options_.clock() : std::chrono::system_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

}  // namespace velmora
