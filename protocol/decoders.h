#pragma once

#include <cstddef>
#include <cstdint>

#include "measurement_record.h"

namespace velmora {

inline constexpr size_t kExtensionSize = 12;
inline constexpr size_t kBlockASize = 44;  // 56 with extension
inline constexpr size_t kBlockBSize = 44;  // 56 with extension
inline constexpr size_t kBlockCSize = 41;  // 53 with extension

// Integer layouts; acc is converted with 9.8 when the unit is m/s2.
void DecodeBlockA(const uint8_t* block, bool withExtension, bool unitIsG,
                  MeasurementRecord& record);
void DecodeBlockB(const uint8_t* block, bool withExtension, bool unitIsG,
                  MeasurementRecord& record);

// The maker's three-byte BCD value (sign nibble, tens ... thousandths), in g or m/s2 (9.81).
double Bcd3(const uint8_t* bytes, bool unitIsG);

// BCD-based layout of Tazu_68 data frames.
void DecodeBlockC(const uint8_t* block, bool withExtension, bool unitIsG,
                  MeasurementRecord& record);

// Three signed 32-bit big-endian accelerations at `offsets`, times `scale`, then times
// 9.81 when the unit is m/s2.
void DecodeAccelerationOnly(const uint8_t* frame, const size_t (&offsets)[3], double scale,
                            bool unitIsG, MeasurementRecord& record);

// Per-model decoding of a complete, checked Modbus read reply. False when the reply is
// rejected (a "VT5100"/"VT5200" reply too short for the positions read).
bool DecodeModbusReply(const uint8_t* frame, size_t frameLength, int modelIndex, int protocolIndex,
                       bool unitIsG, MeasurementRecord& record, FreSource& freSource);

// Decoding of a complete, checked Tazu_68 data frame by its length byte. Unknown lengths
// decode nothing; the caller publishes in every case.
void DecodeTazu68Frame(const uint8_t* frame, bool unitIsG, MeasurementRecord& record,
                       FreSource& freSource);

// Big-endian signed integers as the sensor sends them.
inline int32_t ReadInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 |
                                static_cast<uint32_t>(p[1]) << 16 |
                                static_cast<uint32_t>(p[2]) << 8 | p[3]);
}
inline int16_t ReadInt16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1]));
}

}  // namespace velmora
