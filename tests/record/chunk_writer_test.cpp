/*
 * Checks that AppendChunkToFile puts a chunk into a file whole or not at all, and that failures
 * name the step, path and reason. CheckFullDisk carries the main sequence, whose steps must run in
 * order since each builds on the file the earlier ones left. Two tests run it under different
 * limits: a small tmpfs, and a file size limit set in a child process.
 */
#include "record/chunk_writer.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include "record_test_support.h"

namespace velmora {
namespace {

using test::FileExists;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// Lines of about 200 bytes, like the recorder's rows.
std::string Lines(int count, char fill) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // 198 fill characters and the line end make 200 bytes, so 2000 lines are 400000 bytes,
        // well over the 64 KiB that the callers of CheckFullDisk allow.
        text += std::string(198, fill) + "\r\n";
    }
    return text;
}

constexpr ChunkFile kNew = ChunkFile::CreateNew;
constexpr ChunkFile kAppend = ChunkFile::AppendExisting;

TEST(ChunkWriterTest, CreatesThenAppendsWholeChunks) {
    TempFolder folder;
    const std::string path = folder / "a.csv";
    EXPECT_TRUE(AppendChunkToFile(path, "head\r\n", "1\r\n", kNew).ok());
    EXPECT_TRUE(AppendChunkToFile(path, "", "2\r\n", kAppend).ok());
    EXPECT_EQ(ReadFile(path), "head\r\n1\r\n2\r\n");
}

// A file of our own is never one that exists already; appending needs one that does.
TEST(ChunkWriterTest, NewFileIsExclusiveAndAppendingNeedsAFile) {
    TempFolder folder;
    const std::string path = folder / "a.csv";
    WriteFile(path, "theirs\r\n");
    // CreateNew must fail on an existing file before anything is written, or the chunk would end
    // up in a file begun by someone else.
    const ChunkOutcome taken = AppendChunkToFile(path, "head\r\n", "1\r\n", kNew);
    EXPECT_EQ(taken.failedAt, ChunkStep::Open);
    EXPECT_EQ(taken.error, EEXIST);
    EXPECT_EQ(ReadFile(path), "theirs\r\n");
    const ChunkOutcome missing = AppendChunkToFile(folder / "b.csv", "", "1\r\n", kAppend);
    EXPECT_EQ(missing.failedAt, ChunkStep::Open);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_FALSE(FileExists(folder / "b.csv"));
}

// On a file system with room for only `room` more bytes: a chunk too large for it is
// taken back whole, from an existing and from a new file, and a later chunk that fits
// goes in. Returns what went wrong, empty when all held.
std::string CheckFullDisk(const std::string& folder, const std::string& errorText) {
    const std::string old = folder + "/old.csv";
    const std::string fresh = folder + "/new.csv";
    const std::string before = Lines(10, 'a');
    if (!AppendChunkToFile(old, "", before, kNew).ok()) {
        return "the first chunk did not fit";
    }
    // This must fail while writing, not while opening. The header is part of the chunk and must go
    // as well, since the file is compared with its text from before.
    const ChunkOutcome full = AppendChunkToFile(old, "h\r\n", Lines(2000, 'b'), kAppend);
    if (full.failedAt != ChunkStep::Write || full.failure.path != old ||
        full.failure.reason != "cannot write the file: " + errorText) {
        return "unexpected outcome: " + full.failure.path + ": " + full.failure.reason;
    }
    if (ReadFile(old) != before) {
        return "the existing file was not cut back, its size is " +
               std::to_string(ReadFile(old).size());
    }
    if (AppendChunkToFile(fresh, "h\r\n", Lines(2000, 'c'), kNew).ok()) {
        return "a chunk larger than the room went in";
    }
    // A file made for this chunk holds nothing else, so it is removed rather than left empty.
    if (FileExists(fresh)) {
        return "the new file of a failed chunk was left behind";
    }
    // 5 lines are 1000 bytes: 2000 + 1000 fits, but only if the failed chunks gave their room
    // back.
    if (!AppendChunkToFile(old, "", Lines(5, 'd'), kAppend).ok() ||
        ReadFile(old) != before + Lines(5, 'd')) {
        return "a chunk that fits did not go in after the failure";
    }
    return "";
}

TEST(ChunkWriterTest, FullTmpfsTakesTheChunkBackWhole) {
    TempFolder folder;
    test::TmpfsMount mount;
    std::string why;
    if (!mount.Mount(folder.path(), "size=64k", false, &why)) {
        GTEST_SKIP() << why;
    }
    EXPECT_EQ(CheckFullDisk(folder.path(), "No space left on device"), "");
}

// The same with a file size limit, in a child process so the limit stays there.
TEST(ChunkWriterTest, FileSizeLimitTakesTheChunkBackWhole) {
    TempFolder folder;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        // Passing the limit raises SIGXFSZ, which ends a process by default; with it ignored the
        // write fails with EFBIG, the outcome under test.
        IgnoreFileSizeSignal();
        const rlimit limit{64 * 1024, 64 * 1024};
        std::string result = setrlimit(RLIMIT_FSIZE, &limit) == 0
                                 ? CheckFullDisk(folder.path(), "File too large")
                                 : std::string("setrlimit failed");
        // The newline marks a completed run: a child that dies early sends nothing, which would
        // otherwise look like the empty string for success.
        result += '\n';
        const ssize_t written = write(pipeEnds[1], result.data(), result.size());
        // _exit runs no destructors on the child's copies of the parent's objects and keeps the
        // child from going on into the remaining tests.
        _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    // With its own write end still open, the parent's read would never report the end of the data.
    close(pipeEnds[1]);
    std::string result;
    char buffer[256];
    ssize_t count;
    // Drained before waitpid, as a child blocked on a full pipe would never exit.
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<size_t>(count));
    }
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(result, "\n");
}

// A buffered write to a full device only fails when it is flushed.
TEST(ChunkWriterTest, FailedFlushIsReportedAndTheDeviceLeftAlone) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no writable /dev/full";
    }
    // Every write to /dev/full fails with ENOSPC. The nine bytes fit into a buffer, so the failure
    // shows at the flush, and taking the chunk back must not remove the device.
    const ChunkOutcome outcome = AppendChunkToFile("/dev/full", "", "0.1,0.2\r\n", kAppend);
    EXPECT_EQ(outcome.failedAt, ChunkStep::Write);
    EXPECT_EQ(outcome.failure.reason, "cannot write the file: No space left on device");
    EXPECT_TRUE(FileExists("/dev/full"));
}

TEST(ChunkWriterTest, FileThatCannotBeOpenedIsNamedWithTheReason) {
    TempFolder folder;
    const std::string path = folder / "taken.csv";
    std::filesystem::create_directory(path);
    const ChunkOutcome outcome = AppendChunkToFile(path, "", "1\r\n", kAppend);
    EXPECT_EQ(outcome.failedAt, ChunkStep::Open);
    EXPECT_EQ(outcome.failure.path, path);
    EXPECT_EQ(outcome.failure.reason, "cannot open the file: Is a directory");
}

TEST(ChunkWriterTest, MissingFolderIsCreatedAndAnImpossibleOneNamed) {
    TempFolder folder;
    EXPECT_TRUE(EnsureFolderOf(folder / "a/b/c/x.csv").ok());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b/c"));

    WriteFile(folder / "plain", "x");
    // A plain file stands in the middle of the path, so creation fails with ENOTDIR. The folder is
    // reported, not the CSV file.
    const ChunkOutcome outcome = EnsureFolderOf(folder / "plain/sub/x.csv");
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.failure.path, folder / "plain/sub");
    EXPECT_EQ(outcome.failure.reason, "cannot create the folder: Not a directory");
}

}  // namespace
}  // namespace velmora
