#pragma once

#include <cstdint>
#include <vector>

namespace velmora::sim {

using Bytes = std::vector<uint8_t>;

// Modbus RTU frames the sensor sends, each with its CRC (low byte first).
Bytes ModbusReadReply(uint8_t address, uint8_t function, const Bytes& data);
Bytes ModbusException(uint8_t address, uint8_t function, uint8_t code);
void AppendModbusCrc(Bytes& frame);

inline constexpr uint8_t kIllegalFunction = 0x01;
inline constexpr uint8_t kIllegalDataAddress = 0x02;
inline constexpr uint8_t kIllegalDataValue = 0x03;

// Tazu_68 frames: 68, L, address, command, data, sum of the bytes from L on.
Bytes Tazu68DataFrame(uint8_t address, uint8_t command, const Bytes& data);
Bytes Tazu68Reply(uint8_t address, uint8_t command, uint8_t status);

inline constexpr uint8_t kTazu68StatusOk = 0;
inline constexpr uint8_t kTazu68StatusRejected = 1;

}  // namespace velmora::sim
