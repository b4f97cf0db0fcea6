// kill -9 of a program in the middle of writing its trend.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../record/record_test_support.h"
#include "record/trend_types.h"
#include "trend_test_support.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Rows queued this long before the kill must be in the file: the commit period (1 s) and
// room for a busy machine.
constexpr auto kMayLose = 3s;

// What the writer program said: by then it had queued so many seconds and the store had
// committed so many.
struct Progress {
    Clock::time_point when;
    long queued = 0;
    long committed = 0;
};

// Runs the writer program for `runFor` after its first report, reading its reports, and
// kills it with SIGKILL.
std::vector<Progress> RunAndKill(const std::string& path, TrendTimeMs startMs,
                                 Clock::duration runFor, Clock::time_point* killedAt) {
    std::vector<Progress> progress;
    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "pipe";
        return progress;
    }
    const std::string start = std::to_string(startMs);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(TREND_KILL_WRITER, TREND_KILL_WRITER, path.c_str(), start.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    // The time runs from the first report: starting may be slow on a busy machine.
    Clock::time_point end = Clock::now() + 60s;
    std::string pending;
    while (Clock::now() < end) {
        pollfd wait{out[0], POLLIN, 0};
        if (poll(&wait, 1, 10) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;  // the program ended by itself: the check below says so
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t line; (line = pending.find('\n')) != std::string::npos;) {
            if (progress.empty()) {
                end = Clock::now() + runFor;
            }
            Progress& report = progress.emplace_back();
            report.when = Clock::now();
            std::sscanf(pending.c_str(), "%ld %ld", &report.queued, &report.committed);
            pending.erase(0, line + 1);
        }
    }
    kill(pid, SIGKILL);
    *killedAt = Clock::now();
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended before the kill, status " << status;
    return progress;
}

std::string Tool(const std::string& path, const std::string& sql) {
    return test::RunSqliteTool(path, sql).out;
}

TEST(TrendKillTest, AKilledWriterLeavesASoundFileWithAllButItsLastSeconds) {
    test::TempFolder folder;
    const std::string path = folder / "trend.sqlite";
    std::mt19937 random(9);
    // Each run continues the file the killed one left, further on in time.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const TrendTimeMs start = 1'796'000'400'000 + run * 1'000'000'000LL;
        Clock::time_point killedAt;
        const auto runFor = 4000ms + std::chrono::milliseconds(random() % 1000);
        const auto progress = RunAndKill(path, start, runFor, &killedAt);
        ASSERT_FALSE(progress.empty()) << "the writer said nothing";
        long queuedEarlier = 0;  // queued kMayLose or more before the kill
        for (const Progress& report : progress) {
            if (report.when <= killedAt - kMayLose) {
                queuedEarlier = report.queued;
            }
        }
        ASSERT_GT(queuedEarlier, 0) << "too short to tell";

        EXPECT_EQ(Tool(path, "PRAGMA integrity_check;"), "ok\n");
        const long stored =
            std::atol(Tool(path, "SELECT count(*) FROM trend_second WHERE axis = 'X' AND t_ms >= " +
                                     std::to_string(start) + ";")
                          .c_str());
        // The file holds the first seconds, without a gap: everything committed and more.
        EXPECT_EQ(Tool(path, "SELECT max(t_ms) FROM trend_second WHERE axis = 'X' AND t_ms >= " +
                                 std::to_string(start) + ";"),
                  std::to_string(start + (stored - 1) * 1000LL) + "\n");
        EXPECT_GE(stored, progress.back().committed);
        EXPECT_GE(stored, queuedEarlier) << "more than the last seconds lost";
        // Roll-ups and seconds went in together.
        EXPECT_EQ(Tool(path,
                       "SELECT count(*) FROM trend_minute AS m WHERE seconds != (SELECT count(*) "
                       "FROM trend_second AS s WHERE s.sensor_id = m.sensor_id AND s.axis = m.axis"
                       " AND s.t_ms >= m.t_ms AND s.t_ms < m.t_ms + 60000);"
                       "SELECT count(*) FROM trend_hour AS h WHERE seconds != (SELECT sum(seconds) "
                       "FROM trend_minute AS m WHERE m.sensor_id = h.sensor_id AND m.axis = h.axis"
                       " AND m.t_ms >= h.t_ms AND m.t_ms < h.t_ms + 3600000);"),
                  "0\n0\n");
        std::printf(
            "run %d: %ld seconds queued, %ld of them %lld s before the kill; "
            "%ld committed at the last report, %ld in the file\n",
            run, progress.back().queued, queuedEarlier, static_cast<long long>(kMayLose.count()),
            progress.back().committed, stored);
    }
}

}  // namespace
}  // namespace velmora
