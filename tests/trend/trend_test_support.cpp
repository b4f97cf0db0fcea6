/*
 * Lets the trend tests look at and disturb a database from outside their own process. The sqlite3
 * tool runs as a child fed through a pipe: RunSqliteTool sends a query, closes the input and
 * collects the output, while ToolWriteLock keeps the child alive inside a transaction until
 * Release. The rest makes predictable seconds and quick options, and gathers a store's reports
 * under a mutex, since they arrive on another thread.
 */
#include "trend_test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>

#include "record/sqlite_handle.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

// Starts the tool on `path` with a pipe to its standard input and, when `output` is given,
// one from its standard output.
pid_t StartTool(const std::string& path, int* input, int* output) {
    int in[2];
    int out[2] = {-1, -1};
    if (pipe(in) != 0 || (output != nullptr && pipe(out) != 0)) {
        return -1;
    }
    // A tool that ended early must not take the test with it.
    std::signal(SIGPIPE, SIG_IGN);
    // Pending stdio output is written before the fork, so the child does not start with a copy of
    // it.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        if (output != nullptr) {
            dup2(out[1], STDOUT_FILENO);
        }
        // The child has to drop its copy of in[1] as well: while it held a write end of its own
        // input, it would never see the end of that input.
        close(in[0]);
        close(in[1]);
        if (output != nullptr) {
            close(out[0]);
            close(out[1]);
        }
        execlp("sqlite3", "sqlite3", "-batch", path.c_str(), static_cast<char*>(nullptr));
        // Reached only if the tool could not be run. _exit skips the exit handlers inherited from
        // the test program, and WaitExit then returns 127.
        _exit(127);
    }
    close(in[0]);
    *input = in[1];
    if (output != nullptr) {
        // The parent must not keep the write end, or reading the output would never reach its end.
        close(out[1]);
        *output = out[0];
    }
    return pid;
}

// A pipe may take only part of the text at a time, so the loop goes on from what is done. A tool
// that has gone gives false here instead of a signal.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

int WaitExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An end by signal is mapped as shells do it: signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// True when a writer of our own cannot get the write lock at once.
bool WriteLockHeld(const std::string& path) {
    sqlite3* db = nullptr;
    // Opened without the create flag, so a missing file is an error and not a new, empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    // No busy timeout is set on this connection, so the answer comes at once. If the lock was
    // free, the probe now holds it itself and has to roll back.
    const int code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
    // Other errors do not count as a held lock.
    return code == SQLITE_BUSY;
}

}  // namespace

SqliteRun RunSqliteTool(const std::string& path, const std::string& sql) {
    SqliteRun run;
    int input = -1;
    int output = -1;
    const pid_t pid = StartTool(path, &input, &output);
    if (pid < 0) {
        return run;
    }
    // The tool reads all its input before the pipe of its output could fill: small queries.
    const bool written = WriteAll(input, sql + "\n");
    // The end of the input is what makes the tool finish; without it the read loop below would
    // wait for ever.
    close(input);
    char buffer[4096];
    for (ssize_t n; (n = read(output, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        run.out.append(buffer, static_cast<std::size_t>(n));
    }
    close(output);
    run.exitCode = WaitExit(pid);
    // A query that was not sent in full must not pass as a success, whatever the tool returned.
    if (!written) {
        run.exitCode = -1;
    }
    return run;
}

// A Take that failed after starting the tool leaves pid_ set, so this still ends the process.
ToolWriteLock::~ToolWriteLock() {
    Release();
}

bool ToolWriteLock::Take(const std::string& path, std::string* why) {
    pid_ = StartTool(path, &input_, nullptr);
    if (pid_ < 0) {
        *why = "cannot start the sqlite3 tool";
        return false;
    }
    // The tool waits out the probe below, which holds the lock for a moment itself.
    if (!WriteAll(input_,
                  ".timeout 10000\nBEGIN EXCLUSIVE;\n"
                  "INSERT INTO trend_sensor(port, model, address) "
                  "VALUES('lock', 'lock', 0);\n")) {
        *why = "cannot talk to the sqlite3 tool";
        return false;
    }
    // Longer than the ten seconds the tool itself may wait for the lock.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!WriteLockHeld(path)) {
        if (std::chrono::steady_clock::now() > end) {
            *why = "the sqlite3 tool did not take the lock";
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

void ToolWriteLock::Release() {
    // Makes a second call harmless, such as the destructor's after an explicit Release.
    if (pid_ < 0) {
        return;
    }
    // The lock's own row goes with the transaction: ROLLBACK leaves the file as it was.
    (void)WriteAll(input_, "ROLLBACK;\n.quit\n");
    close(input_);
    WaitExit(pid_);
    pid_ = -1;
}

TrendSecond MakeSecond(TrendTimeMs timeMs, double n, std::optional<char> zone) {
    TrendSecond second;
    second.timeMs = timeMs;
    for (int axis = 0; axis < kTrendAxes; ++axis) {
        TrendAxisSecond values;
        values.velocityRmsMmS = n + 0.25 * axis;
        values.accRmsG = 0.01 * n + axis;
        values.accPeakG = 0.02 * n + axis;
        values.dominantHz = 50 + axis;
        values.zone = zone;
        second.axes[axis] = values;
    }
    return second;
}

// The callbacks keep a pointer to this object, so it has to live for as long as the store may
// report.
void StoreReports::Attach(TrendStore& store) {
    store.SetFailureCallback([this](const RecordFailure& failure) {
        std::lock_guard<std::mutex> lock(mutex_);
        failures_.push_back(failure);
    });
    store.SetResumedCallback([this](const std::string&, std::uint64_t lost) {
        std::lock_guard<std::mutex> lock(mutex_);
        resumptions_.push_back(lost);
    });
}

std::vector<RecordFailure> StoreReports::Failures() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failures_;
}

std::vector<std::uint64_t> StoreReports::Resumptions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resumptions_;
}

TrendStoreOptions QuickOptions() {
    TrendStoreOptions options;
    options.commitPeriod = 10ms;
    options.retryPeriod = 30ms;
    options.busyTimeout = 20ms;
    return options;
}

// Sorts by the first three columns by position, so the table needs at least three.
std::string TableText(const std::string& path, const std::string& table) {
    return RunSqliteTool(path, "SELECT * FROM " + table + " ORDER BY 1, 2, 3;").out;
}

}  // namespace velmora::test
