#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

// CRC-16/MODBUS: initial 0xFFFF, reflected polynomial 0xA001, no final xor.
// In a frame it follows the data low byte first; a whole frame including its CRC gives 0.
uint16_t Crc16(const uint8_t* bytes, size_t length);

}  // namespace velmora
