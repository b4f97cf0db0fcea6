/*
 * Starts the simulator, controls it with signals and learns what it did from its log file, which
 * is read afresh on every query. A positive pid_ stands for a child not yet waited for. Kill() and
 * Stop() both finish in Reap(), which resets pid_, so repeating them or calling Thaw() later does
 * nothing.
 */
#include "sim_peer.h"

#include "sim_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

extern char** environ;

namespace velmora::test {

SimPeer::SimPeer(const std::string& link, const std::string& logPath,
                 const std::vector<std::string>& options)
    : link_(link), logPath_(logPath) {
    std::vector<std::string> args = {VELMORA_SIM_PROGRAM, "--link", link, "--log", logPath};
    args.insert(args.end(), options.begin(), options.end());
    // These pointers lead into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    ::unlink(logPath.c_str());
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        // The value is unspecified after a failed spawn, so it is reset to keep later signals from
        // reaching some other process.
        pid_ = -1;
        return;
    }
    // Ready once the link is there and the start line is logged.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    struct stat info {};
    // stat() follows the link, so a dangling one doesn't count. On a timeout started_ stays false
    // and the child is left for Stop() to end.
    while (std::chrono::steady_clock::now() < deadline) {
        if (::stat(link.c_str(), &info) == 0 && LogHas("start ")) {
            started_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

SimPeer::~SimPeer() {
    Stop();
}

void SimPeer::Kill() {
    // The guard matters: kill() with -1 would signal every process the user may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        Reap();
    }
}

void SimPeer::Stop() {
    // A stopped process acts on SIGTERM only once continued, so SIGCONT comes first.
    if (pid_ > 0) {
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);
        Reap();
    }
}

// The test log shows how the simulator ended (its standard error goes there already).
void SimPeer::Reap() {
    // Blocks until the child has ended. The number is forgotten afterwards because the system may
    // reuse it.
    int status = 0;
    const pid_t ended = ::waitpid(pid_, &status, 0);
    if (ended != pid_) {
        std::fprintf(stderr, "velmora-sim %d: cannot wait for it\n", static_cast<int>(pid_));
    } else if (WIFEXITED(status)) {
        std::fprintf(stderr, "velmora-sim %d (%s): exit code %d\n", static_cast<int>(pid_),
                     link_.c_str(), WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "velmora-sim %d (%s): ended by signal %d\n", static_cast<int>(pid_),
                     link_.c_str(), WTERMSIG(status));
    }
    pid_ = -1;
}

bool SimPeer::Freeze() {
    return simtest::FreezeAtRest(pid_);
}

void SimPeer::Thaw() {
    if (pid_ > 0) {
        ::kill(pid_, SIGCONT);
    }
}

std::vector<std::string> SimPeer::LogLines() const {
    std::vector<std::string> lines;
    std::ifstream log(logPath_);
    std::string line;
    while (std::getline(log, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> SimPeer::Received() const {
    std::vector<std::string> frames;
    for (const std::string& line : LogLines()) {
        // rfind() from position 0 tests for a prefix only; "rx 0103" yields "0103". Both kinds of
        // line stay in log order.
        if (line.rfind("rx ", 0) == 0) {
            frames.push_back(line.substr(3));
        } else if (line.rfind("ignore line ", 0) == 0) {
            frames.push_back(line.substr(12));
        }
    }
    return frames;
}

std::vector<std::string> SimPeer::Sent() const {
    std::vector<std::string> frames;
    for (const std::string& line : LogLines()) {
        if (line.rfind("tx ", 0) == 0) {
            frames.push_back(line.substr(3));
        }
    }
    return frames;
}

// Matches anywhere in a line. A log not created yet has no lines and gives false, which the
// constructor's wait relies on.
bool SimPeer::LogHas(const std::string& text) const {
    for (const std::string& line : LogLines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace velmora::test
