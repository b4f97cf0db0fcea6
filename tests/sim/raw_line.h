#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::simtest {

using Clock = std::chrono::steady_clock;

// The tool's side of the line with nothing between: bytes written and read as they are,
// each read stamped with the moment it returned.
class RawLine {
  public:
    RawLine() = default;
    RawLine(const RawLine&) = delete;
    RawLine& operator=(const RawLine&) = delete;
    ~RawLine();

    [[nodiscard]] bool Open(const std::string& path, int baud, char parity);
    // Writes all of `bytes`; the moment just before the write.
    Clock::time_point Write(const std::vector<uint8_t>& bytes);
    // Reads until `count` bytes have come or `timeout` has passed.
    std::vector<uint8_t> Read(size_t count, std::chrono::milliseconds timeout);
    // When the byte at `index` of everything read so far arrived.
    Clock::time_point ArrivalOf(size_t index) const;

  private:
    int fd_ = -1;
    std::vector<uint8_t> received_;
    std::vector<Clock::time_point> arrivals_;  // one per byte
};

// A Modbus request with its CRC.
std::vector<uint8_t> ModbusFrame(std::vector<uint8_t> body);
bool ModbusCrcOk(const uint8_t* frame, size_t length);

}  // namespace velmora::simtest
