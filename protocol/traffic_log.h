#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

// Text of every frame sent and received, not yet moved into the log box:
// "Tx: " / "Rx: " then "%02x " per byte, "\r\n" at a frame's end.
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
    std::string text_;
};

// What the log box holds after a flush: appended while it is under its limit,
// replaced by the new text once it has reached it.
inline constexpr size_t kLogBoxLimit = 65535;
std::string FlushIntoLogBox(const std::string& boxText, const std::string& pending);

}  // namespace velmora
