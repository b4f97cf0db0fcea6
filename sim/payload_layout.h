#pragma once

#include <optional>
#include <string_view>

namespace velmora::sim {

// The payload layouts a sensor sends. Which one a reply carries depends on the
// protocol, the model and the request; --layout forces one.
enum class PayloadLayout {
    BlockALead,  // Modbus N = 48: four leading bytes, then the BlockA positions
    BlockA,      // Modbus N = 44, Tazu_68 L = 48
    BlockAExt,   // Modbus N = 56, Tazu_68 L = 60
    BlockB,      // Modbus N = 44 ("VT5300")
    BlockBExt,   // Modbus N = 56 ("VT5300")
    BlockC,      // Tazu_68 L = 45
    BlockCExt,   // Tazu_68 L = 57
    Acc32,       // three signed 32-bit accelerations: Modbus N = 12, Tazu_68 L = 16
    Bcd,         // three Bcd3 accelerations: Tazu_68 L = 13
    Basic24,     // "VT5100"/"VT5200" Modbus: 24-bit values, N = 9 (03) or 12 (04)
    Registers,   // "VT5100"/"VT5200" Modbus as a standard device: two bytes per register
                 // read, N = 8, too short for the byte positions (the tool rejects it)
};

inline constexpr PayloadLayout kAllLayouts[] = {
    PayloadLayout::BlockALead, PayloadLayout::BlockA,    PayloadLayout::BlockAExt,
    PayloadLayout::BlockB,     PayloadLayout::BlockBExt, PayloadLayout::BlockC,
    PayloadLayout::BlockCExt,  PayloadLayout::Acc32,     PayloadLayout::Bcd,
    PayloadLayout::Basic24,    PayloadLayout::Registers,
};

// Names as --layout takes them: "blockA-lead", "blockA", "blockA-ext", "blockB",
// "blockB-ext", "blockC", "blockC-ext", "acc32", "bcd", "basic24", "registers".
std::string_view LayoutName(PayloadLayout layout);
std::optional<PayloadLayout> ParseLayoutName(std::string_view name);

// Whether the tool reads `layout` for this protocol and model: it decodes it, or (for
// "registers") counts it as a rejected reply.
bool LayoutFits(PayloadLayout layout, int protocolIndex, int modelIndex);

// The layout a sensor of `modelIndex` answers with: `motionRequest` is the request of
// the "VT5300"/"VT5400" group (Tazu_68 command 0x18, Modbus 24 registers from 0).
PayloadLayout DefaultLayout(int protocolIndex, int modelIndex, bool motionRequest);

}  // namespace velmora::sim
