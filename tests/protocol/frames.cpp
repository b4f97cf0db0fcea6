/*
 * Builds the byte frames that the decoder tests feed in. The Put functions append big-endian
 * integers, the block builders string them together into payloads, and ModbusReply and Tazu68Frame
 * add a header and check bytes. Field order here defines the expected layout, so it must agree
 * with the decoders.
 */
#include "frames.h"

#include "protocol/crc16.h"
#include "protocol/tazu68_frames.h"

namespace velmora::test {

// Shifting the unsigned form keeps the two's complement bytes: -1000 becomes FF FF FC 18.
void PutInt32(Bytes& bytes, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    bytes.insert(bytes.end(), {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
                               static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)});
}

void PutInt16(Bytes& bytes, int16_t value) {
    const auto u = static_cast<uint16_t>(value);
    bytes.insert(bytes.end(), {static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)});
}

// The CRC covers the frame before it grows and goes out low byte first, unlike the big-endian data
// fields.
Bytes WithCrc(Bytes frame) {
    const uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

Bytes ModbusReply(uint8_t address, uint8_t function, const Bytes& data) {
    Bytes frame = {address, function, static_cast<uint8_t>(data.size())};
    frame.insert(frame.end(), data.begin(), data.end());
    return WithCrc(frame);
}

Bytes Tazu68Frame(uint8_t address, uint8_t command, const Bytes& data) {
    // The length byte counts itself, address, command and checksum besides the data, hence 4 more:
    // 16 data bytes give 20.
    Bytes frame = {0x68, static_cast<uint8_t>(data.size() + 4), address, command};
    frame.insert(frame.end(), data.begin(), data.end());
    // The sum leaves out the leading 0x68 and starts at the length byte.
    frame.push_back(Tazu68Sum(frame.data() + 1, frame.size() - 1));
    return frame;
}

// Gives 44 bytes, or 56 with the extension, which is appended at the end so earlier offsets stay
// fixed.
Bytes BlockA(const BlockFields& f, bool withExtension) {
    Bytes b;
    for (int32_t v : f.acc)
        PutInt32(b, v);
    PutInt16(b, f.aux);
    for (int16_t v : f.fre)
        PutInt16(b, v);
    for (int32_t v : f.vel)
        PutInt32(b, v);
    for (int32_t v : f.disp)
        PutInt32(b, v);
    if (withExtension) {
        for (int16_t v : f.ac)
            PutInt16(b, v);
        for (int16_t v : f.vp)
            PutInt16(b, v);
    }
    return b;
}

Bytes BlockB(const BlockFields& f, bool withExtension) {
    Bytes b;
    for (int32_t v : f.acc)
        PutInt32(b, v);
    for (int16_t v : f.fre)
        PutInt16(b, v);
    for (int32_t v : f.vel)
        PutInt32(b, v);
    for (int32_t v : f.disp)
        PutInt32(b, v);
    if (withExtension) {
        for (int16_t v : f.ac)
            PutInt16(b, v);
        for (int16_t v : f.vp)
            PutInt16(b, v);
    }
    // Aux closes the block, so it starts at byte 42, or at 54 when the extension precedes it.
    PutInt16(b, f.aux);
    return b;
}

}  // namespace velmora::test
