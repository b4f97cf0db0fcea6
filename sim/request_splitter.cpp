/*
 * Cuts a byte stream into request frames and junk, in the order received. Feed appends to buffer_
 * and keeps asking FrameLengthAtStart what the front holds, then removes a frame or a junk byte
 * and tries again. An incomplete frame stays in buffer_ for the next Feed, until Flush hands it
 * out as junk or Clear drops it.
 */
#include "request_splitter.h"

#include "protocol/crc16.h"
#include "protocol/sensor_types.h"
#include "protocol/tazu68_frames.h"

namespace velmora::sim {
namespace {

constexpr size_t kModbusRequestLength = 8;
constexpr uint8_t kWriteMultipleCoils = 0x0F;
constexpr uint8_t kWriteMultipleRegisters = 0x10;
// The length byte counts itself, address, command and sum, so 4 means no data.
constexpr uint8_t kTazu68ShortestLength = 4;

}  // namespace

// Reads the first byte unchecked: the buffer must not be empty.
long RequestSplitter::FrameLengthAtStart() const {
    const size_t size = buffer_.size();
    if (protocolIndex_ == kTazu68) {
        if (buffer_[0] != kTazu68Header) {
            return -1;
        }
        if (size < 2) {
            return 0;
        }
        const uint8_t length = buffer_[1];
        if (length < kTazu68ShortestLength || length > kTazu68LongestLength) {
            return -1;
        }
        // The length leaves out the header byte, hence one more.
        return length + 1;
    }
    if (size < 2) {
        return 0;
    }
    const uint8_t function = buffer_[1];
    if (function == kWriteMultipleCoils || function == kWriteMultipleRegisters) {
        // The byte count is at index 6. Seven bytes up to it and two of CRC make 9, so a write of
        // two registers, 4 data bytes, is 13 long.
        return size < 7 ? 0 : 9 + buffer_[6];
    }
    return kModbusRequestLength;
}

bool RequestSplitter::ChecksumOk(size_t length) const {
    if (protocolIndex_ == kTazu68) {
        // Leaves out the header in front and the sum at the end.
        return Tazu68Sum(buffer_.data() + 1, length - 2) == buffer_[length - 1];
    }
    // A CRC run over a frame with its own CRC appended, low byte first, comes to zero.
    return Crc16(buffer_.data(), length) == 0;
}

void RequestSplitter::Junk(size_t count, std::vector<ReceivedPiece>& out) {
    // Neighbouring junk is merged, so skipping byte by byte still yields one piece.
    if (out.empty() || out.back().kind != ReceivedPiece::Kind::Junk) {
        out.push_back({ReceivedPiece::Kind::Junk, {}});
    }
    Bytes& junk = out.back().bytes;
    junk.insert(junk.end(), buffer_.begin(), buffer_.begin() + count);
    buffer_.erase(buffer_.begin(), buffer_.begin() + count);
}

std::vector<ReceivedPiece> RequestSplitter::Feed(const uint8_t* bytes, size_t count) {
    buffer_.insert(buffer_.end(), bytes, bytes + count);
    std::vector<ReceivedPiece> out;
    while (!buffer_.empty()) {
        const long length = FrameLengthAtStart();
        if (length < 0) {
            Junk(1, out);
            continue;
        }
        if (length == 0 || buffer_.size() < static_cast<size_t>(length)) {
            break;
        }
        const auto frameLength = static_cast<size_t>(length);
        // With one stray byte before an 8-byte Modbus request, the first 8 bytes fail, one is
        // dropped and the next 8 pass.
        if (ChecksumOk(frameLength)) {
            out.push_back(
                {ReceivedPiece::Kind::Frame, Bytes(buffer_.begin(), buffer_.begin() + length)});
            buffer_.erase(buffer_.begin(), buffer_.begin() + length);
        } else if (protocolIndex_ == kTazu68) {
            // A Tazu_68 frame carries its length: the whole frame is rejected.
            out.push_back({ReceivedPiece::Kind::BadChecksum,
                           Bytes(buffer_.begin(), buffer_.begin() + length)});
            buffer_.erase(buffer_.begin(), buffer_.begin() + length);
        } else {
            // Modbus frames have no start mark: look for one a byte later.
            Junk(1, out);
        }
    }
    return out;
}

std::vector<ReceivedPiece> RequestSplitter::Flush() {
    std::vector<ReceivedPiece> out;
    if (!buffer_.empty()) {
        Junk(buffer_.size(), out);
    }
    return out;
}

}  // namespace velmora::sim
