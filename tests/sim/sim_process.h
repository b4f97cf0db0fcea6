#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora::simtest {

using std::chrono::milliseconds;

// A program's arguments.
using Args = std::vector<std::string>;
// `a` followed by `b`.
Args Cat(Args a, const Args& b);

// Asks `done` every 20 ms until it is true (true) or `timeout` has passed (false).
bool WaitFor(const std::function<bool()>& done, milliseconds timeout);

// A temporary folder removed with everything in it at the end of a test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Runs a program with its standard output and error going to files, and waits for it.
struct RunResult {
    int exitCode = -1;  // -1 when it did not end by itself in time
    std::string out;
    std::string err;
};
RunResult RunProgram(const std::vector<std::string>& argv, milliseconds timeout);

// A program started for one test, its standard output and error going to files, without
// waiting for it.
class ProgramProcess {
  public:
    explicit ProgramProcess(const std::vector<std::string>& argv);
    ~ProgramProcess();
    pid_t pid() const { return pid_; }
    std::string Out() const;
    std::string Err() const;
    void Signal(int signal) const;
    // Waits for the end; the exit code (128 + signal when killed), or -1 after `timeout`.
    int WaitForExit(milliseconds timeout);

  private:
    TempDir dir_;
    pid_t pid_ = -1;
};

// Stops the simulator `pid` (SIGSTOP) at rest in its wait, so that every frame its log
// names has gone to the line and nothing more comes; SIGCONT continues it.
bool FreezeAtRest(pid_t pid);

// Bytes on the line that the program at the other end of the simulator's `link` has not
// read yet; -1 when that cannot be told.
int UnreadBytes(const std::string& link);
// Waits until that program has read the line and it stayed empty for `quiet`: bytes the
// simulator wrote last may still be on their way through the kernel when the line first
// reads empty. False after `timeout`.
bool WaitUntilLineRead(const std::string& link, milliseconds quiet, milliseconds timeout);

// velmora-sim started for one test, with its link and log in a temporary folder.
class SimProcess {
  public:
    // Starts the simulator with `arguments` plus --link and --log, and waits until the
    // link exists and the start line is written.
    // `link` replaces the link path in the simulator's own temporary folder.
    explicit SimProcess(const std::vector<std::string>& arguments, const std::string& link = {});
    ~SimProcess();

    bool started() const { return started_; }
    const std::string& link() const { return link_; }
    pid_t pid() const { return pid_; }

    std::vector<std::string> LogLines() const;
    // Waits until some log line satisfies `match`.
    bool WaitForLine(const std::function<bool(const std::string&)>& match,
                     milliseconds timeout = milliseconds{5000}) const;
    // Waits until the log lines as a whole satisfy `match`.
    bool WaitForLog(const std::function<bool(const std::vector<std::string>&)>& match,
                    milliseconds timeout = milliseconds{5000}) const;
    // Sends `signal` and waits for the exit; the exit code, or -1.
    int Stop(int signal);
    // Waits for the simulator to end by itself; the exit code, or -1.
    int WaitForExit(milliseconds timeout);
    bool Freeze() const { return FreezeAtRest(pid_); }

  private:
    TempDir dir_;
    std::string link_;
    std::string logPath_;
    pid_t pid_ = -1;
    bool started_ = false;
};

std::string SimPath();
bool StartsWith(const std::string& text, const std::string& prefix);
// The bytes of a log line "<event> 01 02 ...", after its event word(s) `prefix`.
std::vector<uint8_t> LineBytes(const std::string& line, const std::string& prefix);
size_t CountLines(const std::vector<std::string>& lines, const std::string& prefix);
// The last `count` lines, one per line, for a failure message.
std::string LogTail(const std::vector<std::string>& lines, size_t count);

}  // namespace velmora::simtest
