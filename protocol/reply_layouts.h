#pragma once

#include <cstdint>

namespace velmora {

// How a sensor's measurement reply is laid out, told by its length: the Tazu_68 frame's
// length byte L, or the Modbus reply's byte count N. The one table the decoders, the
// frame search and the scan's model guess read.
enum class ReplyLayout {
    Bcd,         // three Bcd3 accelerations
    Acc32,       // three 32-bit accelerations in micro-g
    BlockC,      // the Tazu_68 "VT5300" block
    BlockA,      // the motion block (Tazu_68 "VT5400"; Modbus "VT5400" without the lead)
    BlockALead,  // Modbus: four data bytes, then BlockA positions in mg, 0.1 Hz, 0.1 um
    BlockAorB,   // Modbus: BlockB for "VT5300", BlockA for "VT5400"
    Basic24,     // Modbus "VT5100"/"VT5200": 24-bit values
};

struct ReplyLength {
    uint8_t length;
    ReplyLayout layout;
    bool extension;          // the AC and Vp extension follows the block
    const char* modelGroup;  // the models that send it, as the scan names them
};

inline constexpr ReplyLength kTazu68Replies[] = {
    {13, ReplyLayout::Bcd, false, "VT5100"},    {16, ReplyLayout::Acc32, false, "VT5200"},
    {45, ReplyLayout::BlockC, false, "VT5300"}, {57, ReplyLayout::BlockC, true, "VT5300"},
    {48, ReplyLayout::BlockA, false, "VT5400"}, {60, ReplyLayout::BlockA, true, "VT5400"},
};

inline constexpr ReplyLength kModbusReplies[] = {
    {48, ReplyLayout::BlockALead, false, "VT5300/VT5400"},
    {44, ReplyLayout::BlockAorB, false, "VT5300/VT5400"},
    {56, ReplyLayout::BlockAorB, true, "VT5300/VT5400"},
    {9, ReplyLayout::Basic24, false, "VT5100/VT5200"},   // function 03
    {12, ReplyLayout::Basic24, false, "VT5100/VT5200"},  // function 04
};

// The entry of a length, or nullptr when the protocol has no such reply.
template <size_t N>
constexpr const ReplyLength* FindReply(const ReplyLength (&table)[N], uint8_t length) {
    for (const ReplyLength& entry : table) {
        if (entry.length == length) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace velmora
