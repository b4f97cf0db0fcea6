// How a chunk reaches the file, seen at the system calls: the test program puts its own
// write() and writev() in front of the C library's (the record library is linked into it,
// so its calls land here first) and notes every call on the file it watches.
#include <dlfcn.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record/chunk_writer.h"
#include "record/csv_recorder.h"
#include "record_test_support.h"

namespace {

std::mutex watchMutex;
std::string watchedPath;                // the file whose writes are noted
std::vector<std::string> watchedCalls;  // the bytes each call asked to write
std::atomic<long> shortenNextTo{-1};    // >= 0: the next noted call writes at most this

bool Watched(int fd) {
    std::lock_guard<std::mutex> lock(watchMutex);
    if (watchedPath.empty()) {
        return false;
    }
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    return length > 0 && std::string(target, static_cast<size_t>(length)) == watchedPath;
}

void Note(std::string bytes) {
    std::lock_guard<std::mutex> lock(watchMutex);
    watchedCalls.push_back(std::move(bytes));
}

}  // namespace

namespace {

ssize_t RealWrite(int fd, const void* data, size_t size) {
    using Real = ssize_t (*)(int, const void*, size_t);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "write"));
    return real(fd, data, size);
}

}  // namespace

extern "C" ssize_t writev(int fd, const iovec* parts, int count) {
    using Real = ssize_t (*)(int, const iovec*, int);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "writev"));
    if (!Watched(fd)) {
        return real(fd, parts, count);
    }
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes.append(static_cast<const char*>(parts[i].iov_base), parts[i].iov_len);
    }
    Note(bytes);
    const long shorten = shortenNextTo.exchange(-1);
    if (shorten >= 0 && static_cast<size_t>(shorten) < bytes.size()) {
        return RealWrite(fd, bytes.data(), static_cast<size_t>(shorten));
    }
    return real(fd, parts, count);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    if (Watched(fd)) {
        Note(std::string(static_cast<const char*>(data), size));
    }
    return RealWrite(fd, data, size);
}

namespace velmora {
namespace {

using test::ReadFile;

class WriteCallsTest : public ::testing::Test {
  protected:
    void Watch(const std::string& path) {
        std::lock_guard<std::mutex> lock(watchMutex);
        watchedPath = path;
        watchedCalls.clear();
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(watchMutex);
        return watchedCalls;
    }
    void TearDown() override { Watch(""); }

    test::TempFolder folder;
};

// About 1 MB of rows of 200 bytes: far more than a stdio buffer, and no multiple of 4096
// ends on a row's end.
std::string Rows(int count) {
    std::string rows;
    for (int i = 0; i < count; ++i) {
        rows += std::string(198, static_cast<char>('a' + i % 26)) + "\r\n";
    }
    return rows;
}

// A chunk and the header before it go to the file in one call.
TEST_F(WriteCallsTest, ChunkReachesTheFileInOneCall) {
    const std::string path = folder / "a.csv";
    const std::string header = "h1,h2\r\n";
    const std::string rows = Rows(5000);
    ASSERT_TRUE(AppendChunkToFile(path, "", "", ChunkFile::CreateNew).ok());
    Watch(path);
    ASSERT_TRUE(AppendChunkToFile(path, header, rows, ChunkFile::AppendExisting).ok());
    EXPECT_EQ(Calls(), std::vector<std::string>{header + rows});
    EXPECT_EQ(ReadFile(path), header + rows);
}

// Only what a short write left over is written by a second call, which begins exactly
// there.
TEST_F(WriteCallsTest, ShortWriteIsContinuedWhereItStopped) {
    const std::string path = folder / "a.csv";
    const std::string rows = Rows(50);
    ASSERT_TRUE(AppendChunkToFile(path, "", "", ChunkFile::CreateNew).ok());
    Watch(path);
    shortenNextTo = 1000;
    ASSERT_TRUE(AppendChunkToFile(path, "", rows, ChunkFile::AppendExisting).ok());
    EXPECT_EQ(Calls(), (std::vector<std::string>{rows, rows.substr(1000)}));
    EXPECT_EQ(ReadFile(path), rows);
}

// The recorder writes a long backlog in pieces: every call ends on a row's end.
TEST_F(WriteCallsTest, RecorderCallsEndOnRowEnds) {
    CsvRecorderOptions options;
    options.sleepPeriod = std::chrono::hours(1);
    options.pieceLimit = 64 * 1024;
    CsvRecorder recorder(options);
    const std::string path = folder / "VT5300_20261215180001.csv";
    Watch(path);
    recorder.Start(path, true);
    for (int n = 0; n < 2000; ++n) {
        recorder.AppendRecordRow(test::SampleTexts(n));
    }
    recorder.Finish();
    const auto calls = Calls();
    ASSERT_GE(calls.size(), 3u);
    std::string joined;
    for (const std::string& call : calls) {
        EXPECT_LE(call.size(), options.pieceLimit + 1024);
        EXPECT_EQ(call.substr(call.size() - 2), "\r\n");
        joined += call;
    }
    EXPECT_EQ(joined, ReadFile(path));
}

}  // namespace
}  // namespace velmora
