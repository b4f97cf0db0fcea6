#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velmora::test {

// velmora-sim as a child process: the virtual sensor on a pseudo-terminal behind a link.
// What it receives and sends is read back from its event log.
class SimPeer {
  public:
    // `options` are velmora-sim's own (--protocol, --model, --mode, ...).
    SimPeer(const std::string& link, const std::string& logPath,
            const std::vector<std::string>& options);
    ~SimPeer();
    SimPeer(const SimPeer&) = delete;
    SimPeer& operator=(const SimPeer&) = delete;

    bool Started() const { return started_; }
    // SIGKILL: the device vanishes as a pulled adapter does.
    void Kill();
    // SIGTERM: the simulator ends the orderly way.
    void Stop();
    // SIGSTOP at rest: the simulator is stopped while it waits (in ppoll) with no frame
    // queued for want of room on the line, so every whole frame its log names has gone to
    // the line and nothing more comes. Thaw() continues it.
    bool Freeze();
    void Thaw();
    pid_t pid() const { return pid_; }

    std::vector<std::string> LogLines() const;
    // Hex of every frame the sensor received ("rx" lines, and those ignored because the
    // line settings differ), and of every frame it sent ("tx").
    std::vector<std::string> Received() const;
    std::vector<std::string> Sent() const;
    size_t ReceivedCount() const { return Received().size(); }
    bool LogHas(const std::string& text) const;

  private:
    void Reap();

    std::string link_;
    std::string logPath_;
    pid_t pid_ = -1;
    bool started_ = false;
};

}  // namespace velmora::test
