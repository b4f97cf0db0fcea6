#pragma once

#include <cstdint>

#include "sensor_types.h"
#include "tx_frame.h"

namespace velmora {

// Read request: address, function (03 or 04), start register, register count, CRC.
void BuildModbusRead(uint8_t address, uint8_t function, uint8_t start, uint8_t count,
                     TxFrame& frame);

// Write single register (function 06) with a one-byte value.
void BuildModbusWrite(uint8_t address, uint8_t reg, uint8_t value, TxFrame& frame);

// The command dispatch: which request a command kind becomes. Read takes the function
// code as value and the start and count of the model; Save and None build nothing
// (the result is false and the frame is left empty).
bool BuildModbusCommand(ConfigKind kind, uint8_t value, uint8_t address, int modelIndex,
                        TxFrame& frame);

// Registers the sensor keeps its configuration in.
inline constexpr uint8_t kRegisterParity = 9;
inline constexpr uint8_t kRegisterAddress = 17;
inline constexpr uint8_t kRegisterBaud = 18;
inline constexpr uint8_t kRegisterOutputRate = 19;

}  // namespace velmora
