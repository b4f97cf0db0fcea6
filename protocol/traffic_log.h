#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

inline constexpr size_t kLogBoxLimit = 65535;  // characters the log box holds

// Text of every frame sent and received, not yet moved into the log box:
// "Tx: " / "Rx: " then "%02x " per byte, "\r\n" at a frame's end. The box never takes
// more than the first kLogBoxLimit characters of it, so logging stops once that much is
// pending: a fast sensor costs no more than the box can show, and nothing grows while
// nobody flushes.
class TrafficLog {
  public:
    void LogFrameStart(uint8_t byte);
    void LogByte(uint8_t byte);
    void LogLineEnd();
    void LogTransmit(const uint8_t* bytes, size_t count);

    const std::string& Text() const { return text_; }
    bool Empty() const { return text_.empty(); }
    // Hands the pending text over and starts empty.
    std::string Take();

  private:
    bool Full() const { return text_.size() >= kLogBoxLimit; }

    std::string text_;
};

// What the log box holds after a flush: appended while it is under its limit,
// replaced by the new text once it has reached it.
std::string FlushIntoLogBox(const std::string& boxText, const std::string& pending);

}  // namespace velmora
