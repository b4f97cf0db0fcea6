#pragma once

// The checks every fuzz input of a receive machine goes through (see the .cpp).

#include <cstddef>
#include <cstdint>

namespace velmora::fuzz {

enum class Machine { Modbus, Tazu68 };

// Runs one input through the machine twice, chunked as the input says and with the chunks
// joined, and aborts with a message when a check fails.
void CheckReceiver(Machine machine, const uint8_t* data, size_t size);

}  // namespace velmora::fuzz
