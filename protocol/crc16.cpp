#include "crc16.h"

#include <array>

namespace velmora {
namespace {

// The Modbus serial-line form: one table for the high half and one for the low half
// of the running CRC, both indexed by the running low byte xor the data byte.
struct CrcTables {
    std::array<uint8_t, 256> high{};
    std::array<uint8_t, 256> low{};
};

constexpr CrcTables MakeTables() {
    CrcTables tables;
    for (unsigned index = 0; index < 256; ++index) {
        unsigned crc = index;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        }
        tables.high[index] = static_cast<uint8_t>(crc >> 8);
        tables.low[index] = static_cast<uint8_t>(crc & 0xFF);
    }
    return tables;
}

constexpr CrcTables kTables = MakeTables();

}  // namespace

uint16_t Crc16(const uint8_t* bytes, size_t length) {
    uint8_t crcLow = 0xFF;
    uint8_t crcHigh = 0xFF;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t index = crcLow ^ bytes[i];
        crcLow = crcHigh ^ kTables.low[index];
        crcHigh = kTables.high[index];
    }
    return static_cast<uint16_t>(crcHigh << 8 | crcLow);
}

}  // namespace velmora
