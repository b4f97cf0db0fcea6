/*
 * Starts programs for the simulator tests, collects their output through files in a temporary
 * folder, and ends them by polling waitpid. Spawn and WaitPid carry this for RunProgram,
 * ProgramProcess and SimProcess; the two classes set their pid to -1 once the child is reaped, so
 * that later signals cannot hit a reused pid. SimProcess adds a log that is read afresh on every
 * poll. FreezeAtRest and the line helpers look from outside, through /proc and the link, to tell
 * when traffic has settled.
 */
#include "sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace velmora::simtest {
namespace {

// A file that cannot be opened reads as an empty string, so a log can be polled before the program
// has created it.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the child's pid, or -1 when it could not be started. The first argument must be a path,
// as posix_spawn does not search PATH.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& outPath,
            const std::string& errPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Polls, because waitpid itself has no timeout. A code of 0 or more means the child is reaped and
// its pid must not be used again; -1 covers both a timeout and a waitpid error. A child that exits
// with 3 gives 3, one killed by SIGKILL (9) gives 128 + 9 = 137.
int WaitPid(pid_t pid, milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (done < 0 || std::chrono::steady_clock::now() >= end) {
            return -1;
        }
        std::this_thread::sleep_for(milliseconds{5});
    }
}

}  // namespace

TempDir::TempDir() {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/velmora-sim-test-XXXXXX";
    path_ = mkdtemp(pattern);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

RunResult RunProgram(const std::vector<std::string>& argv, milliseconds timeout) {
    TempDir dir;
    RunResult result;
    const pid_t pid = Spawn(argv, dir.File("out"), dir.File("err"));
    if (pid < 0) {
        return result;
    }
    result.exitCode = WaitPid(pid, timeout);
    if (result.exitCode < 0) {
        kill(pid, SIGKILL);
        // Reaps the killed child before its files are read; the exit code stays -1 and the output
        // written so far is still returned.
        WaitPid(pid, milliseconds{2000});
    }
    result.out = ReadFile(dir.File("out"));
    result.err = ReadFile(dir.File("err"));
    return result;
}

std::string SimPath() {
    return VELMORA_SIM_PATH;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

Args Cat(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool WaitFor(const std::function<bool()>& done, milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is asked before the deadline is checked, so even a zero timeout asks once.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds{20});
    }
    return true;
}

std::vector<uint8_t> LineBytes(const std::string& line, const std::string& prefix) {
    std::vector<uint8_t> bytes;
    // The line must be at least as long as `prefix`, or substr throws. "rx 01 0A" with the prefix
    // "rx" gives the bytes 1 and 10.
    std::istringstream in(line.substr(prefix.size()));
    std::string hex;
    while (in >> hex) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
    }
    return bytes;
}

size_t CountLines(const std::vector<std::string>& lines, const std::string& prefix) {
    size_t count = 0;
    for (const std::string& line : lines) {
        count += StartsWith(line, prefix) ? 1 : 0;
    }
    return count;
}

std::string LogTail(const std::vector<std::string>& lines, size_t count) {
    std::string tail;
    // The comparison guards the unsigned subtraction: with a count of 10, 12 lines start at index
    // 2, and 3 lines start at 0 instead of wrapping round.
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) {
        tail += lines[i] + "\n";
    }
    return tail;
}

ProgramProcess::ProgramProcess(const std::vector<std::string>& argv)
    : pid_(Spawn(argv, dir_.File("out"), dir_.File("err"))) {}

// The body runs before the members are destroyed, so the child is killed before its folder is
// removed.
ProgramProcess::~ProgramProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        WaitPid(pid_, milliseconds{2000});
    }
}

std::string ProgramProcess::Out() const {
    return ReadFile(dir_.File("out"));
}

std::string ProgramProcess::Err() const {
    return ReadFile(dir_.File("err"));
}

void ProgramProcess::Signal(int signal) const {
    if (pid_ > 0) {
        kill(pid_, signal);
    }
}

int ProgramProcess::WaitForExit(milliseconds timeout) {
    const int code = WaitPid(pid_, timeout);
    // After a timeout the pid is kept, so the wait can be repeated and the destructor still kills
    // the child.
    if (code >= 0) {
        pid_ = -1;
    }
    return code;
}

namespace {

// Whether the stopped simulator waits in ppoll for room on the line: frames it has logged
// then still wait in its queue. Its one pollfd asks for POLLOUT only then. `fds` is the
// address of that pollfd (the first argument in /proc/PID/syscall).
bool WaitsForRoom(pid_t pid, unsigned long fds) {
    const std::string memPath = "/proc/" + std::to_string(pid) + "/mem";
    const int mem = ::open(memPath.c_str(), O_RDONLY);
    if (mem < 0) {
        return false;  // cannot tell: take it as at rest
    }
    pollfd entry{};
    // /proc/PID/mem is addressed by the process's own virtual addresses, so the pointer serves as
    // the file offset.
    const bool read = ::pread(mem, &entry, sizeof entry, static_cast<off_t>(fds)) ==
                      static_cast<ssize_t>(sizeof entry);
    ::close(mem);
    return read && (entry.events & POLLOUT) != 0;
}

}  // namespace

// Stops the process, looks at where it stopped, and if that was not at rest lets it run for 2 ms
// before trying again, up to 1000 times. On true the process stays stopped; when the attempts run
// out it has been continued.
bool FreezeAtRest(pid_t pid) {
    if (pid <= 0) {
        return false;
    }
    const std::string syscallPath = "/proc/" + std::to_string(pid) + "/syscall";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        kill(pid, SIGSTOP);
        // Stopped once /proc shows state T; then it must be inside its wait.
        for (int i = 0; i < 200; ++i) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string number, name, state;
            stat >> number >> name >> state;
            if (state == "T" || state == "t") {
                break;
            }
            std::this_thread::sleep_for(milliseconds(1));
        }
        std::ifstream syscall(syscallPath);
        long call = -1;
        std::string fds;
        syscall >> call >> fds;
        // The call number is tested first: if the file holds "running" instead of a number,
        // extraction leaves 0 in `call` and `fds` empty, and stoul would throw on an empty string.
        if (call == SYS_ppoll && !WaitsForRoom(pid, std::stoul(fds, nullptr, 16))) {
            return true;
        }
        kill(pid, SIGCONT);
        std::this_thread::sleep_for(milliseconds(2));
    }
    return false;
}

int UnreadBytes(const std::string& link) {
    // O_NOCTTY keeps a terminal from becoming the test's controlling one. FIONREAD then counts the
    // waiting bytes without consuming them.
    const int fd = ::open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    int count = -1;
    if (::ioctl(fd, FIONREAD, &count) != 0) {
        count = -1;
    }
    ::close(fd);
    return count;
}

bool WaitUntilLineRead(const std::string& link, milliseconds quiet, milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto emptySince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        const auto now = std::chrono::steady_clock::now();
        // A count that cannot be told (-1) restarts the quiet time just as waiting bytes do. With
        // a `quiet` of 50 ms, bytes last seen at 30 ms mean true no earlier than 80 ms.
        if (UnreadBytes(link) != 0) {
            emptySince = now;
        } else if (now - emptySince >= quiet) {
            return true;
        }
        std::this_thread::sleep_for(milliseconds{5});
    }
    return false;
}

SimProcess::SimProcess(const std::vector<std::string>& arguments, const std::string& link)
    : link_(link.empty() ? dir_.File("sensor") : link), logPath_(dir_.File("sim.log")) {
    std::vector<std::string> argv{SimPath(), "--link", link_, "--log", logPath_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_ = Spawn(argv, dir_.File("out"), dir_.File("err"));
    // A failed spawn skips the wait. A simulator that writes no start line within the default 5 s
    // keeps its pid, so the destructor still kills it.
    started_ =
        pid_ > 0 && WaitForLine([](const std::string& line) { return StartsWith(line, "start "); });
}

SimProcess::~SimProcess() {
    if (pid_ > 0) {
        Stop(SIGKILL);
    }
}

// The last entry can be a line still being written, since getline also returns text without a
// closing newline.
std::vector<std::string> SimProcess::LogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(logPath_));
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

bool SimProcess::WaitForLine(const std::function<bool(const std::string&)>& match,
                             milliseconds timeout) const {
    return WaitForLog(
        [&match](const std::vector<std::string>& lines) {
            for (const std::string& line : lines) {
                if (match(line)) {
                    return true;
                }
            }
            return false;
        },
        timeout);
}

bool SimProcess::WaitForLog(const std::function<bool(const std::vector<std::string>&)>& match,
                            milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (match(LogLines())) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds{5});
    }
}

// A simulator frozen by SIGSTOP does not act on SIGTERM until continued, so such a call waits the
// full 5 s, falls back to SIGKILL, which also ends stopped processes, and returns -1.
int SimProcess::Stop(int signal) {
    if (pid_ <= 0) {
        return -1;
    }
    kill(pid_, signal);
    const int code = WaitPid(pid_, milliseconds{5000});
    if (code < 0) {
        kill(pid_, SIGKILL);
        WaitPid(pid_, milliseconds{2000});
    }
    pid_ = -1;
    return code;
}

int SimProcess::WaitForExit(milliseconds timeout) {
    const int code = WaitPid(pid_, timeout);
    if (code >= 0) {
        pid_ = -1;
    }
    return code;
}

}  // namespace velmora::simtest
