#pragma once

#include <cstdint>
#include <vector>

#include "payload_layout.h"
#include "signal_model.h"

namespace velmora::sim {

// What besides the layout decides the bytes: the acc-only scale depends on protocol and
// model, the "VT5100"/"VT5200" stride on the read function.
struct PayloadContext {
    int protocolIndex = 0;
    int modelIndex = 0;
    uint8_t function = 0x03;
};

// The data bytes of a frame (Modbus: the N bytes after the byte count; Tazu_68: the
// bytes after the command), the inverse of the tool's decoders. Values beyond a
// field's range are clamped to it.
std::vector<uint8_t> EncodePayload(PayloadLayout layout, const PayloadContext& context,
                                   const SensorValues& values);

// The maker's three-byte BCD value of `value` g: sign nibble, tens ... thousandths.
void EncodeBcd3(double value, uint8_t* out);

}  // namespace velmora::sim
