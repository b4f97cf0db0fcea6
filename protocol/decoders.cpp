/*
 * Turns the bytes of a complete reply into scaled values in a MeasurementRecord. DecodeModbusReply
 * and DecodeTazu68Frame are the entry points: each picks a layout from the length byte of the
 * frame, Modbus also from the model, and calls the decoder for it. Values go straight into the
 * caller's record, so a field the layout lacks keeps its earlier value. freSource becomes Device
 * when the layout carried frequencies and Estimate when it did not; a rejected reply or an unknown
 * length leaves both record and freSource as they were.
 */
#include "decoders.h"

#include "reply_layouts.h"
#include "sensor_types.h"

namespace velmora {
namespace {

// 16-bit fields are scaled in single precision and then widened.
double Scaled16(const uint8_t* p, float scale) {
    return static_cast<double>(static_cast<float>(ReadInt16(p)) * scale);
}

// A 32-bit raw value can need more than the 24 significant bits of a float, so this stays in
// double throughout.
double Scaled32(const uint8_t* p, double scale) {
    return static_cast<double>(ReadInt32(p)) * scale;
}

// first is a byte offset into block, not an index; the axes follow four bytes apart.
void Read32Triple(const uint8_t* block, size_t first, double scale, Triple& out) {
    for (int axis = 0; axis < 3; ++axis) {
        out[axis] = Scaled32(block + first + 4 * axis, scale);
    }
}

void Read16Triple(const uint8_t* block, size_t first, float scale, Triple& out) {
    for (int axis = 0; axis < 3; ++axis) {
        out[axis] = Scaled16(block + first + 2 * axis, scale);
    }
}

// Takes twelve bytes, ac at 0 to 5 and vp at 6 to 11, both in thousandths.
void ReadExtension(const uint8_t* extension, MeasurementRecord& record) {
    Read16Triple(extension, 0, 0.001f, record.ac);
    Read16Triple(extension, 6, 0.001f, record.vp);
}

void ConvertAcceleration(double factor, MeasurementRecord& record) {
    for (double& value : record.acc) {
        value *= factor;
    }
}

// "VT5100"/"VT5200": unsigned 24-bit, least significant byte first, offset by 90000.
double Basic24(const uint8_t* p) {
    const uint32_t raw = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                         static_cast<uint32_t>(p[2]) << 16;
    // Bytes 90 5F 01 (hex) make 90000 and give 0; 78 63 01 make 91000 and give 1.0.
    return (static_cast<double>(raw) - 90000.0) * 0.001;
}

bool DecodeBasicReply(const uint8_t* frame, size_t frameLength, int protocolIndex, bool unitIsG,
                      MeasurementRecord& record, FreSource& freSource) {
    // Data bytes sit at offsets 3 to N + 2; a reply that does not reach the highest
    // position read would mix CRC or stale bytes into the values.
    const size_t byteCount = frameLength >= 5 ? frame[2] : 0;
    // With kModbus04 each value occupies four bytes and the fourth is skipped; otherwise values
    // are packed by three. The highest position is then 13 or 11, so the reply needs at least 11
    // or 9 data bytes.
    const size_t stride = protocolIndex == kModbus04 ? 4 : 3;
    const size_t highest = 3 + 2 * stride + 2;
    if (byteCount + 2 < highest) {
        return false;
    }
    // Set only after the length check, so a rejected reply changes nothing.
    freSource = FreSource::Estimate;
    for (int axis = 0; axis < 3; ++axis) {
        record.acc[axis] = Basic24(frame + 3 + stride * axis);
    }
    if (!unitIsG) {
        ConvertAcceleration(kGravity, record);
    }
    return true;
}

}  // namespace

// Byte offsets: acc 0, aux 12, fre 14, vel 20, disp 32, extension 44. No length is checked here;
// the caller must provide 44 bytes, or 56 with the extension.
void DecodeBlockA(const uint8_t* block, bool withExtension, bool unitIsG,
                  MeasurementRecord& record) {
    Read32Triple(block, 0, 0.000001, record.acc);
    record.aux = Scaled16(block + 12, 0.01f);
    Read16Triple(block, 14, 0.01f, record.fre);
    Read32Triple(block, 20, 0.000001, record.vel);
    Read32Triple(block, 32, 0.000001, record.disp);
    if (withExtension) {
        ReadExtension(block + 44, record);
    }
    // Only acc depends on the unit setting; vel and disp stay as scaled.
    if (!unitIsG) {
        ConvertAcceleration(kBlockGravity, record);
    }
}

void DecodeBlockB(const uint8_t* block, bool withExtension, bool unitIsG,
                  MeasurementRecord& record) {
    Read32Triple(block, 0, 0.001, record.acc);
    Read16Triple(block, 12, 0.1f, record.fre);
    Read32Triple(block, 18, 0.000001, record.vel);
    Read32Triple(block, 30, 0.0000001, record.disp);
    if (withExtension) {
        ReadExtension(block + 42, record);
    }
    // aux closes the block, so the extension moves it from 42 to 54. A wrong withExtension would
    // read the start of ac as aux.
    record.aux = Scaled16(block + (withExtension ? 54 : 42), 0.01f);
    if (!unitIsG) {
        ConvertAcceleration(kBlockGravity, record);
    }
}

// Each nibble is one decimal digit, except the first, where any nonzero value means negative.
// Bytes 10 12 34 (hex) give sign 1, tens 0, then 1.234, so the result is -1.234 g.
double Bcd3(const uint8_t* bytes, bool unitIsG) {
    const int tens = bytes[0] & 0x0F;
    const int units = bytes[1] >> 4;
    const int tenths = bytes[1] & 0x0F;
    const int hundredths = bytes[2] >> 4;
    const int thousandths = bytes[2] & 0x0F;
    double value = tens * 10 + units + tenths * 0.1 + hundredths * 0.01 + thousandths * 0.001;
    if ((bytes[0] >> 4) != 0) {
        value = -value;
    }
    return unitIsG ? value : value * kGravity;
}

// Bcd3 already applies the unit factor, so there is no ConvertAcceleration here; adding one would
// multiply twice. As in block B, aux comes last and moves with the extension.
void DecodeBlockC(const uint8_t* block, bool withExtension, bool unitIsG,
                  MeasurementRecord& record) {
    for (int axis = 0; axis < 3; ++axis) {
        record.acc[axis] = Bcd3(block + 3 * axis, unitIsG);
    }
    Read16Triple(block, 9, 0.1f, record.fre);
    Read32Triple(block, 15, 0.000001, record.vel);
    Read32Triple(block, 27, 0.0000001, record.disp);
    if (withExtension) {
        ReadExtension(block + 39, record);
    }
    record.aux = Scaled16(block + (withExtension ? 51 : 39), 0.01f);
}

// The offsets count from the start of the frame, header bytes included, unlike the block decoders,
// which get a pointer past the header.
void DecodeAccelerationOnly(const uint8_t* frame, const size_t (&offsets)[3], double scale,
                            bool unitIsG, MeasurementRecord& record) {
    for (int axis = 0; axis < 3; ++axis) {
        record.acc[axis] = Scaled32(frame + offsets[axis], scale);
    }
    if (!unitIsG) {
        ConvertAcceleration(kGravity, record);
    }
}

bool DecodeModbusReply(const uint8_t* frame, size_t frameLength, int modelIndex, int protocolIndex,
                       bool unitIsG, MeasurementRecord& record, FreSource& freSource) {
    if (!IsMotionModel(modelIndex)) {
        return DecodeBasicReply(frame, frameLength, protocolIndex, unitIsG, record, freSource);
    }
    static constexpr size_t kAccOffsets[3] = {3, 7, 11};
    const bool vt5300 = modelIndex == kVT5300;
    const ReplyLength* reply = FindReply(kModbusReplies, frame[2]);
    // An unlisted byte count becomes Acc32 and ends in the default case, so the BlockAorB case can
    // use reply without a null check.
    const ReplyLayout layout = reply != nullptr ? reply->layout : ReplyLayout::Acc32;
    switch (layout) {
        case ReplyLayout::BlockALead:
            // The first four data bytes precede the block.
            DecodeBlockA(frame + 7, false, unitIsG, record);
            // DecodeBlockA used its own scales; these factors turn them into those of block B: acc
            // 0.000001 to 0.001, fre 0.01 to 0.1, disp 0.000001 to 0.0000001. A raw acc of 1000
            // thus ends as 1.0 g. vel has the same scale in both.
            if (vt5300) {
                for (int axis = 0; axis < 3; ++axis) {
                    record.acc[axis] *= 1000;
                    record.fre[axis] *= 10;
                    record.disp[axis] *= 0.1;
                }
            }
            break;
        case ReplyLayout::BlockAorB:
            if (vt5300) {
                DecodeBlockB(frame + 3, reply->extension, unitIsG, record);
            } else {
                DecodeBlockA(frame + 3, reply->extension, unitIsG, record);
            }
            break;
        default:
            // Any other byte count: the three accelerations at the front.
            DecodeAccelerationOnly(frame, kAccOffsets, vt5300 ? 0.001 : 0.000001, unitIsG, record);
            // This path leaves record.fre untouched, so a device frequency there would be an old
            // one.
            freSource = FreSource::Estimate;
            return true;
    }
    freSource = FreSource::Device;
    return true;
}

void DecodeTazu68Frame(const uint8_t* frame, bool unitIsG, MeasurementRecord& record,
                       FreSource& freSource) {
    // Data starts after the header, length, address and command bytes.
    const uint8_t* data = frame + 4;
    const ReplyLength* reply = FindReply(kTazu68Replies, frame[1]);
    if (reply == nullptr) {
        return;
    }
    switch (reply->layout) {
        case ReplyLayout::Bcd:
            for (int axis = 0; axis < 3; ++axis) {
                record.acc[axis] = Bcd3(data + 3 * axis, unitIsG);
            }
            freSource = FreSource::Estimate;
            break;
        case ReplyLayout::Acc32: {
            // Same start as data, but counted from the frame as DecodeAccelerationOnly expects.
            static constexpr size_t kAccOffsets[3] = {4, 8, 12};
            DecodeAccelerationOnly(frame, kAccOffsets, 0.000001, unitIsG, record);
            freSource = FreSource::Estimate;
            break;
        }
        case ReplyLayout::BlockC:
            DecodeBlockC(data, reply->extension, unitIsG, record);
            freSource = FreSource::Device;
            break;
        case ReplyLayout::BlockA:
            DecodeBlockA(data, reply->extension, unitIsG, record);
            freSource = FreSource::Device;
            break;
        default:
            break;
    }
}

}  // namespace velmora
