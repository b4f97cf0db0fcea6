#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// A frame with a valid checksum found in received bytes, from a sensor whose address and
// protocol were not known beforehand.
struct FoundFrame {
    int protocolIndex = 0;   // kTazu68, or kModbus03 / kModbus04 by the function code
    uint8_t address = 0;     // the bus address the frame carries
    uint8_t code = 0;        // Modbus function code (0x83, 0x84: exception), Tazu_68 command
    uint8_t size = 0;        // Modbus byte count N (exception code), Tazu_68 length L
    bool exception = false;  // a Modbus exception reply to a read
    size_t end = 0;          // offset just past the frame
};

// Every measurement frame in `bytes` that the receive machines assemble with a valid
// checksum, for any address: Modbus read replies and exception replies to reads, and
// Tazu_68 data frames of the lengths the decoders know. Frames do not overlap; the search
// starts again after each frame found, and anything else is skipped byte by byte.
std::vector<FoundFrame> FindFrames(const uint8_t* bytes, size_t count);

}  // namespace velmora
