/*
 * Builds the frames a sensor sends, adding the CRC or sum last because it covers the bytes placed
 * before it.
 */
#include "sensor_frames.h"

#include "protocol/crc16.h"
#include "protocol/tazu68_frames.h"

namespace velmora::sim {

void AppendModbusCrc(Bytes& frame) {
    const uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
}

Bytes ModbusReadReply(uint8_t address, uint8_t function, const Bytes& data) {
    // The count is a single byte, so `data` must not exceed 255 bytes.
    Bytes frame{address, function, static_cast<uint8_t>(data.size())};
    frame.insert(frame.end(), data.begin(), data.end());
    AppendModbusCrc(frame);
    return frame;
}

Bytes ModbusException(uint8_t address, uint8_t function, uint8_t code) {
    // The high bit marks an exception: function 0x03 is answered as 0x83.
    Bytes frame{address, static_cast<uint8_t>(function | 0x80), code};
    AppendModbusCrc(frame);
    return frame;
}

Bytes Tazu68DataFrame(uint8_t address, uint8_t command, const Bytes& data) {
    // One status byte gives a length of 5 in a frame of 6 bytes.
    Bytes frame{kTazu68Header, static_cast<uint8_t>(data.size() + 4), address, command};
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(Tazu68Sum(frame.data() + 1, frame.size() - 1));
    return frame;
}

Bytes Tazu68Reply(uint8_t address, uint8_t command, uint8_t status) {
    return Tazu68DataFrame(address, command, Bytes{status});
}

}  // namespace velmora::sim
