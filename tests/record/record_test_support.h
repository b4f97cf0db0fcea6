#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "protocol/value_texts.h"

namespace velmora::test {

// A fresh folder under the system's temporary folder, removed with its content.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// A tmpfs mounted over a folder for the life of the object, in a mount namespace of this
// process's own, so nothing is seen outside the test. Root is needed; without it, or where
// the sandbox forbids mounts, Mount returns false and says why.
class TmpfsMount {
  public:
    ~TmpfsMount();
    bool Mount(const std::string& folder, const std::string& options, bool readOnly,
               std::string* why);

  private:
    std::string folder_;
};

enum class ChildOutcome { Passed, Failed, Unavailable };

// Runs `body` in a child process that has given up root for the user and group "nobody"
// (65534), so file modes apply. The child passes when `body` records no test failure;
// the child's failure messages appear in the test output. Unavailable (with `why`) when
// the process cannot fork or change its user.
ChildOutcome RunAsNobody(const std::function<void()>& body, std::string* why);

// Runs `body` in a child process (so that limits it sets stay there) and returns what it
// returned; a child that dies or cannot be made gives a text saying so.
std::string RunInChildProcess(const std::function<std::string()>& body);

// A clock that stands still until the test moves it.
class FakeClock {
  public:
    explicit FakeClock(std::chrono::system_clock::time_point start);
    std::chrono::system_clock::time_point Now() const;
    void Advance(std::chrono::milliseconds step);
    std::function<std::chrono::system_clock::time_point()> Function();

  private:
    std::atomic<std::chrono::system_clock::rep> ticks_;
};

// The moment given in local time.
std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute,
                                                int second, int millisecond);

// The texts of a measurement whose values all derive from `n`, so rows can be told apart.
ValueTexts SampleTexts(int n);

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

// Polls `done` until it holds or `timeout` passes; true when it held.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace velmora::test
