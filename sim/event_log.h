#pragma once

#include <string>
#include <string_view>

#include "sensor_frames.h"

namespace velmora::sim {

// The simulator's account of what happens, one line per event: frames received and
// sent as lower-case hex bytes ("rx 01 03 00 00 00 18 45 c0"), changes applied
// ("change address 5"), line and peer events. Lines are collected and written out
// before the simulator waits, so a reader never waits for a buffered line.
class EventLog {
  public:
    EventLog() = default;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;
    ~EventLog();

    // An empty path is standard output.
    bool Open(const std::string& path, std::string& error);
    void Line(std::string_view text);
    void Frame(std::string_view event, const Bytes& bytes);
    void Flush();

  private:
    int fd_ = 1;
    bool ownsFd_ = false;
    std::string pending_;
};

// "01 03 00 00"
std::string HexBytes(const Bytes& bytes);

}  // namespace velmora::sim
