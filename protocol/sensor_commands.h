#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sensor_types.h"
#include "tx_frame.h"

namespace velmora {

// The measurement request of a protocol and model group.
void BuildReadRequest(int protocolIndex, int modelIndex, uint8_t address, TxFrame& frame);

// The frame of a pending configuration command. Tazu_68 has frames for Baud,
// OutputRate and Address (address 0 gives the fixed address-0 frame); Modbus writes
// Baud, OutputRate, Address and Parity. Any other kind builds nothing: false.
bool BuildPendingCommand(int protocolIndex, ConfigKind kind, uint8_t value, uint8_t address,
                         TxFrame& frame);

// Save settings (Tazu_68 only).
void BuildSaveCommand(uint8_t address, TxFrame& frame);

// Modbus register values: the baud index plus 159, and the parity code the sensor uses.
uint8_t ModbusBaudValue(int baudIndex);
uint8_t ModbusParityValue(int parityIndex);  // N -> 1, E -> 0, O -> 2

// The tool's own polling period for an output-rate list entry above 0: 1000 / rate.
int PollPeriodForRateIndex(int rateIndex);

// A bus address typed by the user: one to three decimal digits with a value of at most
// `highest`. Anything else is not an address.
std::optional<uint8_t> ParseAddressText(std::string_view text, int highest = 255);

}  // namespace velmora
