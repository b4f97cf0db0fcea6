/*
 * Builds Tazu_68 command frames and computes their checksum.
 */
#include "tazu68_frames.h"

namespace velmora {

uint8_t Tazu68Sum(const uint8_t* bytes, size_t count) {
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    return static_cast<uint8_t>(sum);
}

void BuildTazu68Frame(uint8_t address, Tazu68Template command, uint8_t value, TxFrame& frame) {
    const uint8_t length = command.length;
    frame.bytes = {kTazu68Header, length, address, command.command, 0, 0, 0, 0};
    if (length == 5) {
        frame.bytes[4] = value;
    }
    // The checksum sits at offset L, after the bytes it covers: L = 4, address 1, command 04 sum
    // to 09, giving five bytes in all.
    frame.bytes[length] = Tazu68Sum(frame.bytes.data() + 1, length - 1);
    frame.length = static_cast<uint8_t>(length + 1);
}

}  // namespace velmora
