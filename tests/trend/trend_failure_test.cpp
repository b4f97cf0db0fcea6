// A trend database that cannot be written: said once, the callers never wait, the rows of
// the failure wait in the backlog, and the trend goes on once the file can be written again.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../record/record_test_support.h"
#include "record/trend_store.h"
#include "record/trend_writer.h"
#include "trend_test_support.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::MakeSecond;
using test::QuickOptions;
using test::RunSqliteTool;
using test::WaitUntil;

constexpr TrendTimeMs kT0 = 1'796'000'400'000;  // 2026-11-30T01:00:00Z
const TrendSensorKey kSensor{"/dev/ttyUSB0", "VT5300", 1};
constexpr int kSecondsDuring = 5;  // queued while the database cannot be written
constexpr int kSecondsAfter = 2;

std::string Tool(const std::string& path, const std::string& sql) {
    return RunSqliteTool(path, sql).out;
}

void MakeTrendDatabase(const std::string& path) {
    TrendWriter writer(path, 1000);
    TrendEntry entry;
    entry.second = MakeSecond(kT0 - 60'000, 1);
    writer.Write({entry}, {kSensor});
}

// The whole story of one failure: the reason said once with the path, several retries that
// say nothing more, `mend`, the resumption with `lost` entries given up (the backlog holds
// `options.backlogCapacity`), and every kept second in a sound database.
void ExpectSaidOnceThenResumed(const std::string& path, const std::string& reason,
                               const std::function<void()>& mend, std::uint64_t lost = 0,
                               TrendStoreOptions options = QuickOptions()) {
    TrendStore store(path, options);
    test::StoreReports reports;
    reports.Attach(store);
    const auto sensor = store.AddSensor(kSensor);
    store.Start();
    for (int n = 0; n < kSecondsDuring; ++n) {
        EXPECT_TRUE(store.QueueSecond(sensor, MakeSecond(kT0 + n * 1000, n)));
    }
    ASSERT_TRUE(WaitUntil([&] { return !reports.Failures().empty(); }));
    std::this_thread::sleep_for(10 * options.retryPeriod);  // the attempts go on
    const auto failures = reports.Failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, path);
    EXPECT_EQ(failures[0].reason, reason);
    EXPECT_EQ(store.Counters().written, 0u);
    EXPECT_TRUE(reports.Resumptions().empty());

    mend();
    ASSERT_TRUE(WaitUntil([&] { return !reports.Resumptions().empty(); }));
    EXPECT_EQ(reports.Resumptions()[0], lost);
    for (int n = kSecondsDuring; n < kSecondsDuring + kSecondsAfter; ++n) {
        EXPECT_TRUE(store.QueueSecond(sensor, MakeSecond(kT0 + n * 1000, n)));
    }
    store.Finish();
    EXPECT_EQ(reports.Failures().size(), 1u);
    const TrendStoreCounters counters = store.Counters();
    EXPECT_EQ(counters.written, kSecondsDuring + kSecondsAfter - lost);
    EXPECT_EQ(counters.dropped, lost);

    EXPECT_EQ(Tool(path, "PRAGMA integrity_check;"), "ok\n");
    // The newest seconds of the failure are kept, the oldest given up.
    EXPECT_EQ(Tool(path,
                   "SELECT count(*), min(t_ms), max(t_ms) FROM trend_second "
                   "WHERE axis = 'X' AND t_ms >= " +
                       std::to_string(kT0) + ";"),
              std::to_string(kSecondsDuring + kSecondsAfter - lost) + "|" +
                  std::to_string(kT0 + static_cast<TrendTimeMs>(lost) * 1000) + "|" +
                  std::to_string(kT0 + (kSecondsDuring + kSecondsAfter - 1) * 1000) + "\n");
}

class TrendFailureTest : public ::testing::Test {
  protected:
    test::TempFolder folder;
    const std::string path = folder / "trend.sqlite";
};

TEST_F(TrendFailureTest, LockedByAnotherProgram) {
    MakeTrendDatabase(path);
    test::ToolWriteLock lock;
    std::string why;
    ASSERT_TRUE(lock.Take(path, &why)) << why;
    ExpectSaidOnceThenResumed(path, "the database is locked by another program",
                              [&] { lock.Release(); });
}

TEST_F(TrendFailureTest, LockedLongerThanTheBacklogHolds) {
    MakeTrendDatabase(path);
    test::ToolWriteLock lock;
    std::string why;
    ASSERT_TRUE(lock.Take(path, &why)) << why;
    TrendStoreOptions options = QuickOptions();
    options.backlogCapacity = 2;
    ExpectSaidOnceThenResumed(
        path, "the database is locked by another program", [&] { lock.Release(); },
        kSecondsDuring - 2, options);
}

TEST_F(TrendFailureTest, ALockShorterThanTheBusyTimeoutHoldsNobodyUp) {
    MakeTrendDatabase(path);
    test::ToolWriteLock lock;
    std::string why;
    ASSERT_TRUE(lock.Take(path, &why)) << why;
    TrendStoreOptions options = QuickOptions();
    options.busyTimeout = 20s;
    TrendStore store(path, options);
    test::StoreReports reports;
    reports.Attach(store);
    const auto sensor = store.AddSensor(kSensor);
    store.Start();
    ASSERT_TRUE(store.QueueSecond(sensor, MakeSecond(kT0, 0)));
    std::this_thread::sleep_for(100ms);  // the writer waits for the lock now
    // Were the callers to wait for the writer, this would take the busy timeout.
    const auto begin = std::chrono::steady_clock::now();
    for (int n = 1; n < 100; ++n) {
        ASSERT_TRUE(store.QueueSecond(sensor, MakeSecond(kT0 + n * 1000, n)));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    EXPECT_EQ(store.Counters().written, 0u);
    lock.Release();
    ASSERT_TRUE(WaitUntil([&] { return store.Counters().written == 100; }));
    store.Finish();
    EXPECT_TRUE(reports.Failures().empty());
    EXPECT_TRUE(reports.Resumptions().empty());
}

TEST_F(TrendFailureTest, ReadOnlyForTheUser) {
    // Root writes whatever the modes say: the store runs as the user nobody, who owns the
    // folder but may only read the file until the file is made writable again.
    MakeTrendDatabase(path);
    ASSERT_EQ(chown(folder.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    std::string why;
    const auto outcome = test::RunAsNobody(
        [&] {
            ExpectSaidOnceThenResumed(path, "the database is read-only",
                                      [&] { ASSERT_EQ(chmod(path.c_str(), 0644), 0); });
        },
        &why);
    switch (outcome) {
        case test::ChildOutcome::Passed:
            return;
        case test::ChildOutcome::Failed:
            FAIL() << "failed as the user nobody (see above)";
        case test::ChildOutcome::Unavailable:
            GTEST_SKIP() << why;
    }
}

TEST_F(TrendFailureTest, DeletedWhileOpenBeginsANewFile) {
    TrendStore store(path, QuickOptions());
    test::StoreReports reports;
    reports.Attach(store);
    const auto sensor = store.AddSensor(kSensor);
    store.Start();
    ASSERT_TRUE(store.QueueSecond(sensor, MakeSecond(kT0, 0)));
    ASSERT_TRUE(WaitUntil([&] { return store.Counters().written == 1; }));
    std::filesystem::remove(path);
    ASSERT_TRUE(store.QueueSecond(sensor, MakeSecond(kT0 + 1000, 1)));
    ASSERT_TRUE(WaitUntil([&] { return !reports.Resumptions().empty(); }));
    store.Finish();
    ASSERT_EQ(reports.Failures().size(), 1u);
    EXPECT_EQ(reports.Failures()[0].reason, "the database was moved or deleted");
    EXPECT_EQ(reports.Resumptions()[0], 0u);
    EXPECT_EQ(Tool(path, "SELECT t_ms FROM trend_second WHERE axis = 'X';"), "1796000401000\n");
}

// Files that are not a trend database we may write: the store leaves them as they are and
// goes on once the user has moved them away.
struct BadFileCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* reason;
};

void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

class TrendBadFileTest : public TrendFailureTest,
                         public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(TrendBadFileTest, SaidOnceKeptAndResumedOnceMovedAway) {
    GetParam().make(path);
    const std::string before = test::ReadFile(path);
    ExpectSaidOnceThenResumed(path, GetParam().reason, [&] {
        EXPECT_EQ(test::ReadFile(path), before) << "the file was changed";
        std::filesystem::rename(path, path + ".bad");
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
    });
}

// Random bytes over `[from, from + length)` of the file, or to its end.
void Spoil(const std::string& path, std::size_t from, std::size_t length = 0) {
    std::string content = test::ReadFile(path);
    std::mt19937 random(7);
    const std::size_t end = length == 0 ? content.size() : from + length;
    for (std::size_t i = from; i < end && i < content.size(); ++i) {
        content[i] = static_cast<char>(random());
    }
    test::WriteFile(path, content);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TrendBadFileTest,
    ::testing::Values(BadFileCase{"DamagedPages",
                                  [](const std::string& path) {
                                      MakeTrendDatabase(path);
                                      Spoil(path, 4096);  // every page after the first
                                  },
                                  "the database is damaged: database disk image is malformed"},
                      BadFileCase{"DamagedHeader",
                                  [](const std::string& path) {
                                      MakeTrendDatabase(path);
                                      Spoil(path, 0, 100);
                                  },
                                  "the file is not a database"},
                      BadFileCase{"TextFile",
                                  [](const std::string& path) {
                                      test::WriteFile(path, "time,x,y,z\n1,2,3,4\n");
                                  },
                                  "the file is not a database"},
                      BadFileCase{"AnotherProgramsDatabase",
                                  [](const std::string& path) {
                                      RunSqliteTool(path, "CREATE TABLE notes(text TEXT);");
                                  },
                                  "the file is another program's database"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills what the file system has left, as another program would.
void FillUp(const std::string& filler) {
    std::FILE* file = std::fopen(filler.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), file) == block.size()) {
    }
    std::fclose(file);
    // The last partial block too.
    file = std::fopen(filler.c_str(), "ab");
    while (file != nullptr && std::fputc('f', file) != EOF && std::fflush(file) == 0) {
    }
    if (file != nullptr) {
        std::fclose(file);
    }
}

TEST_F(TrendFailureTest, FullDisk) {
    test::TmpfsMount mount;
    std::string why;
    if (!mount.Mount(folder.path(), "size=512k", false, &why)) {
        GTEST_SKIP() << why << " (a full disk needs root to mount a small tmpfs)";
    }
    MakeTrendDatabase(path);
    const std::string filler = folder / "filler";
    FillUp(filler);
    ExpectSaidOnceThenResumed(path, "the disk is full", [&] { std::filesystem::remove(filler); });
}

}  // namespace
}  // namespace velmora
