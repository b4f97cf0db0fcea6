/*
 * Holds the rules about payload layouts: their names, which ones suit a protocol and model, and
 * which one is sent by default. The functions are plain lookups without state. LayoutName is the
 * only name table, and ParseLayoutName searches it backwards, so a new layout needs an enumerator,
 * an entry in kAllLayouts and a case here.
 */
#include "payload_layout.h"

#include "protocol/sensor_types.h"

namespace velmora::sim {

std::string_view LayoutName(PayloadLayout layout) {
    switch (layout) {
        case PayloadLayout::BlockALead:
            return "blockA-lead";
        case PayloadLayout::BlockA:
            return "blockA";
        case PayloadLayout::BlockAExt:
            return "blockA-ext";
        case PayloadLayout::BlockB:
            return "blockB";
        case PayloadLayout::BlockBExt:
            return "blockB-ext";
        case PayloadLayout::BlockC:
            return "blockC";
        case PayloadLayout::BlockCExt:
            return "blockC-ext";
        case PayloadLayout::Acc32:
            return "acc32";
        case PayloadLayout::Bcd:
            return "bcd";
        case PayloadLayout::Basic24:
            return "basic24";
        case PayloadLayout::Registers:
            return "registers";
    }
    // Reached only by a value that has no case above.
    return "?";
}

std::optional<PayloadLayout> ParseLayoutName(std::string_view name) {
    for (const PayloadLayout layout : kAllLayouts) {
        // The match is exact, including upper and lower case.
        if (LayoutName(layout) == name) {
            return layout;
        }
    }
    return std::nullopt;
}

bool LayoutFits(PayloadLayout layout, int protocolIndex, int modelIndex) {
    using L = PayloadLayout;
    if (protocolIndex == kTazu68) {
        // Tazu_68 frames are decoded by their length alone, whatever the model.
        return layout == L::BlockA || layout == L::BlockAExt || layout == L::BlockC ||
               layout == L::BlockCExt || layout == L::Acc32 || layout == L::Bcd;
    }
    switch (modelIndex) {
        case kVT5300:
            return layout == L::BlockALead || layout == L::BlockB || layout == L::BlockBExt ||
                   layout == L::Acc32;
        case kVT5400:
            return layout == L::BlockALead || layout == L::BlockA || layout == L::BlockAExt ||
                   layout == L::Acc32;
        // Takes in every model index other than the two above, unknown ones too.
        default:
            return layout == L::Basic24 || layout == L::Registers;
    }
}

PayloadLayout DefaultLayout(int protocolIndex, int modelIndex, bool motionRequest) {
    // Over Modbus the model alone decides; `motionRequest` has no effect.
    if (protocolIndex != kTazu68) {
        return IsMotionModel(modelIndex) ? PayloadLayout::BlockALead : PayloadLayout::Basic24;
    }
    // Only "VT5300" and "VT5400" answer the two kinds of request differently. The other models
    // send accelerations alone either way, and each layout chosen here passes LayoutFits for
    // Tazu_68.
    switch (modelIndex) {
        case kVT5300:
            return motionRequest ? PayloadLayout::BlockCExt : PayloadLayout::Bcd;
        case kVT5400:
            return motionRequest ? PayloadLayout::BlockAExt : PayloadLayout::Acc32;
        case kVT5200:
            return PayloadLayout::Acc32;
        default:
            return PayloadLayout::Bcd;
    }
}

}  // namespace velmora::sim
