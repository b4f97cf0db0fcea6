/*
 * Gives the recorder tests their surroundings: scratch folders, tmpfs mounts, child processes, a
 * hand-moved clock, and sample rows and files. Helpers that depend on system rights report through
 * a `why` text instead of failing the test, so the caller can decide what a refusal means. Mounts
 * share one piece of process-wide state, the private mount namespace, which the first Mount call
 * sets up. Both child runners flush stdio, fork, run the body in the child and leave it with
 * _exit, so control never returns into the test runner twice.
 */
#include "record_test_support.h"

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include "protocol/measurement_record.h"

namespace velmora::test {
namespace {

// Must run straight after the failing call, because a later library call may overwrite errno.
std::string ErrnoText() {
    return std::generic_category().message(errno);
}

// Once per process: a mount namespace of our own whose mounts do not propagate back.
bool EnterOwnMountNamespace(std::string* why) {
    // The static runs its initializer on the first call only. Later calls get the same outcome, a
    // failure text included, and empty text stands for success.
    static const std::string failure = [] {
        if (unshare(CLONE_NEWNS) != 0) {
            return "cannot make a mount namespace: " + ErrnoText();
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return "cannot make the mounts private: " + ErrnoText();
        }
        return std::string();
    }();
    *why = failure;
    return failure.empty();
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora-record-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `pattern` holds the real name only after this
    // call.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

TmpfsMount::~TmpfsMount() {
    if (!folder_.empty()) {
        // MNT_DETACH lets the unmount succeed while files in it are still open. A folder that is a
        // mount point cannot be removed, so a TmpfsMount over a TempFolder has to be destroyed
        // before it.
        umount2(folder_.c_str(), MNT_DETACH);
    }
}

bool TmpfsMount::Mount(const std::string& folder, const std::string& options, bool readOnly,
                       std::string* why) {
    if (!EnterOwnMountNamespace(why)) {
        return false;
    }
    const unsigned long flags = MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    if (mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) != 0) {
        *why = "cannot mount a tmpfs: " + ErrnoText();
        return false;
    }
    // Set only after a successful mount, so the destructor leaves alone a folder that was never
    // mounted.
    folder_ = folder;
    return true;
}

ChildOutcome RunAsNobody(const std::function<void()>& body, std::string* why) {
    constexpr int kCannotSwitch = 77;
    constexpr id_t kNobody = 65534;
    // Text still buffered here would be copied into the child and printed a second time by its own
    // flush.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        *why = "cannot fork: " + ErrnoText();
        return ChildOutcome::Unavailable;
    }
    if (child == 0) {
        // Groups go first and the user last: once the user is no longer root, the process may not
        // change its groups.
        if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
            setresuid(kNobody, kNobody, kNobody) != 0) {
            _exit(kCannotSwitch);
        }
        body();
        std::fflush(nullptr);
        // _exit skips the flush at normal exit, hence the one above. HasFailure reads the child's
        // copy of the test state, which includes failures recorded before the fork.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    // A child killed by a signal has no exit status and counts as Failed; `why` is filled only for
    // Unavailable.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return ChildOutcome::Failed;
    }
    if (WEXITSTATUS(status) == kCannotSwitch) {
        *why = "cannot become the user nobody";
        return ChildOutcome::Unavailable;
    }
    return WEXITSTATUS(status) == 0 ? ChildOutcome::Passed : ChildOutcome::Failed;
}

std::string RunInChildProcess(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return "cannot make a pipe: " + ErrnoText();
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return "cannot fork: " + ErrnoText();
    }
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string result = body();
        size_t done = 0;
        // A pipe may take only part of a long text, so the rest is sent from where the last write
        // stopped.
        while (done < result.size()) {
            const ssize_t written = write(pipeEnds[1], result.data() + done, result.size() - done);
            if (written <= 0) {
                _exit(1);
            }
            done += static_cast<size_t>(written);
        }
        _exit(0);
    }
    // While the parent holds a write end, read would never report the end of the data and the loop
    // below would hang.
    close(pipeEnds[1]);
    std::string result;
    char buffer[4096];
    ssize_t count;
    // Reading comes before waitpid: a child whose text exceeds the pipe's capacity blocks until
    // someone reads, and waiting first would deadlock.
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<size_t>(count));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result += " (the child process did not end well)";
    }
    return result;
}

FakeClock::FakeClock(std::chrono::system_clock::time_point start)
    : ticks_(start.time_since_epoch().count()) {}

std::chrono::system_clock::time_point FakeClock::Now() const {
    return std::chrono::system_clock::time_point(std::chrono::system_clock::duration(ticks_));
}

void FakeClock::Advance(std::chrono::milliseconds step) {
    ticks_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(step).count();
}

std::function<std::chrono::system_clock::time_point()> FakeClock::Function() {
    // The function keeps a pointer to this clock, so the clock must outlive every copy of it.
    return [this] { return Now(); };
}

std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute,
                                                int second, int millisecond) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value makes mktime work out whether daylight saving applies on that date.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local)) +
           std::chrono::milliseconds(millisecond);
}

ValueTexts SampleTexts(int n) {
    MeasurementRecord record;
    for (int axis = 0; axis < 3; ++axis) {
        // For n = 7 the accelerations are 7, 7.1 and 7.2, and the frequencies 107, 108 and 109.
        record.acc[axis] = n + 0.1 * axis;
        record.fre[axis] = 100 + n + axis;
        record.vel[axis] = 0.001 * n;
        record.disp[axis] = 0.0001 * n;
        record.ac[axis] = 0.5 * n;
        record.vp[axis] = 0.25 * n;
    }
    ValueTexts texts;
    texts.Format(record, FreSource::Device);
    return texts;
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened gives empty text, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the time, so it is tried at least once even with a zero
    // timeout.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace velmora::test
