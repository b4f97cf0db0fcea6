#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "record/trend_store.h"
#include "record/trend_types.h"

namespace velmora::test {

// What the `sqlite3` command-line tool printed for `sql` (given on its standard input)
// against `path`, and how it ended.
struct SqliteRun {
    int exitCode = -1;
    std::string out;
};
SqliteRun RunSqliteTool(const std::string& path, const std::string& sql);

// Another program holding the database's write lock: the `sqlite3` tool inside
// BEGIN EXCLUSIVE, until Release.
class ToolWriteLock {
  public:
    ~ToolWriteLock();
    // False (with why) when the tool cannot start or the lock is not seen to be held.
    [[nodiscard]] bool Take(const std::string& path, std::string* why);
    // Commits and lets the tool end.
    void Release();

  private:
    pid_t pid_ = -1;
    int input_ = -1;
};

// A second of all three axes whose values derive from `n`, at `timeMs`.
TrendSecond MakeSecond(TrendTimeMs timeMs, double n, std::optional<char> zone = 'A');

// Failures and resumptions as a store reports them from its writer thread.
class StoreReports {
  public:
    void Attach(TrendStore& store);
    std::vector<RecordFailure> Failures() const;
    std::vector<std::uint64_t> Resumptions() const;  // entries lost in each episode

  private:
    mutable std::mutex mutex_;
    std::vector<RecordFailure> failures_;
    std::vector<std::uint64_t> resumptions_;
};

// Options of a store that commits and retries quickly.
TrendStoreOptions QuickOptions();

// Every row of a table as text, in key order: the way a user reads it with the tool.
std::string TableText(const std::string& path, const std::string& table);

}  // namespace velmora::test
