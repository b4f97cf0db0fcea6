/*
 * Builds eight-byte Modbus requests in the caller's TxFrame. BuildModbusCommand maps a command
 * kind to a read or a register write, and both go through one helper that appends the CRC.
 */
#include "modbus_frames.h"

#include "crc16.h"

namespace velmora {
namespace {

void BuildSixBytesWithCrc(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5,
                          TxFrame& frame) {
    frame.bytes = {b0, b1, b2, b3, b4, b5, 0, 0};
    // The CRC covers the six bytes before it and goes out low byte first.
    const uint16_t crc = Crc16(frame.bytes.data(), 6);
    frame.bytes[6] = static_cast<uint8_t>(crc & 0xFF);
    frame.bytes[7] = static_cast<uint8_t>(crc >> 8);
    frame.length = 8;
}

}  // namespace

void BuildModbusRead(uint8_t address, uint8_t function, uint8_t start, uint8_t count,
                     TxFrame& frame) {
    // The high bytes of start and count are fixed at 0, so both are limited to 255.
    BuildSixBytesWithCrc(address, function, 0x00, start, 0x00, count, frame);
}

void BuildModbusWrite(uint8_t address, uint8_t reg, uint8_t value, TxFrame& frame) {
    // Value 6 for register 18 at address 1 gives 01 06 00 12 00 06 (hex), then the CRC.
    BuildSixBytesWithCrc(address, 0x06, 0x00, reg, 0x00, value, frame);
}

bool BuildModbusCommand(ConfigKind kind, uint8_t value, uint8_t address, int modelIndex,
                        TxFrame& frame) {
    // Cleared first so that kinds without a request leave an empty frame.
    frame.length = 0;
    switch (kind) {
        case ConfigKind::Read:
            // "VT5300"/"VT5400" read 24 registers from 0, the others 4 from register 2.
            if (IsMotionModel(modelIndex)) {
                // For a read, value is the function code, not register data.
                BuildModbusRead(address, value, 0x00, 0x18, frame);
            } else {
                BuildModbusRead(address, value, 0x02, 0x04, frame);
            }
            return true;
        case ConfigKind::Baud:
            BuildModbusWrite(address, kRegisterBaud, value, frame);
            return true;
        case ConfigKind::OutputRate:
            BuildModbusWrite(address, kRegisterOutputRate, value, frame);
            return true;
        case ConfigKind::Address:
            BuildModbusWrite(address, kRegisterAddress, value, frame);
            return true;
        case ConfigKind::Parity:
            BuildModbusWrite(address, kRegisterParity, value, frame);
            return true;
        case ConfigKind::Save:
        case ConfigKind::None:
            break;
    }
    return false;
}

}  // namespace velmora
