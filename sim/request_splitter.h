#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sensor_frames.h"

namespace velmora::sim {

// A piece of the received byte stream: a checked frame, or bytes that are none.
struct ReceivedPiece {
    enum class Kind { Frame, Junk, BadChecksum };
    Kind kind;
    Bytes bytes;
};

// Cuts the bytes the tool sends into request frames. Modbus frames are found by their
// CRC (8 bytes, or 9 + byte count for the multiple-write functions), Tazu_68 frames by
// header, length and sum. Bytes that start no frame are handed back as junk.
class RequestSplitter {
  public:
    explicit RequestSplitter(int protocolIndex) : protocolIndex_(protocolIndex) {}

    std::vector<ReceivedPiece> Feed(const uint8_t* bytes, size_t count);
    // A pause on the line ends a frame in progress: what is held becomes junk.
    std::vector<ReceivedPiece> Flush();
    bool HasPartial() const { return !buffer_.empty(); }
    int protocolIndex() const { return protocolIndex_; }
    void Clear() { buffer_.clear(); }

  private:
    // Length of the frame at the buffer's start, 0 while unknown, -1 when no frame starts here.
    long FrameLengthAtStart() const;
    bool ChecksumOk(size_t length) const;
    void Junk(size_t count, std::vector<ReceivedPiece>& out);

    int protocolIndex_;
    Bytes buffer_;
};

}  // namespace velmora::sim
