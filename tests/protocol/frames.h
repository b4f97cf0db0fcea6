#pragma once

// Hand-built sensor frames for the core's tests.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace velmora::test {

using Bytes = std::vector<uint8_t>;

// Big-endian field writers for building payloads.
void PutInt32(Bytes& bytes, int32_t value);
void PutInt16(Bytes& bytes, int16_t value);

// A complete Modbus read reply: address, function, N, data, CRC.
Bytes ModbusReply(uint8_t address, uint8_t function, const Bytes& data);
// Any Modbus frame with its CRC appended.
Bytes WithCrc(Bytes frame);
// A complete Tazu_68 frame: 68, L, address, command, data, sum.
Bytes Tazu68Frame(uint8_t address, uint8_t command, const Bytes& data);

// BlockA / BlockB payloads from raw integers (before scaling).
struct BlockFields {
    int32_t acc[3];
    int16_t aux;
    int16_t fre[3];
    int32_t vel[3];
    int32_t disp[3];
    int16_t ac[3];
    int16_t vp[3];
};
Bytes BlockA(const BlockFields& f, bool withExtension);
Bytes BlockB(const BlockFields& f, bool withExtension);

}  // namespace velmora::test
