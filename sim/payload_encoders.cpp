/*
 * Turns sensor values into the data bytes of a reply. EncodePayload picks a block writer by
 * layout; the block writers hand each value with its scale to Writer, which rounds and clamps
 * through Raw and appends to the one output vector, high byte first. The order of calls in a block
 * writer is the byte order on the line, so moving one shifts the fields behind it. The 24-bit
 * layouts bypass Writer because they send the low byte first.
 */
#include "payload_encoders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "protocol/sensor_types.h"

namespace velmora::sim {
namespace {

// `scale` is the size of one raw step: 1.25 at 0.001 becomes 1250. Limits are applied while the
// number is still a double, since converting an out-of-range double to an integer is undefined.
int64_t Raw(double value, double scale, int64_t lowest, int64_t highest) {
    const double raw = std::round(value / scale);
    if (!(raw > static_cast<double>(lowest))) {  // also catches NaN
        return lowest;
    }
    return raw >= static_cast<double>(highest) ? highest : static_cast<int64_t>(raw);
}

class Writer {
  public:
    // Keeps a reference, so the vector must outlive the writer.
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

    void Int32(double value, double scale) {
        // The unsigned cast keeps the two's complement bits, so a raw -1 goes out as FF FF FF FF.
        const auto raw =
            static_cast<uint32_t>(Raw(value, scale, std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max()));
        for (int shift = 24; shift >= 0; shift -= 8) {
            out_.push_back(static_cast<uint8_t>(raw >> shift));
        }
    }
    void Int16(double value, double scale) {
        // Sixteen bits clamp early: at scale 0.01 a value of 400 would be 40000 and is sent as
        // 32767, which reads as 327.67.
        const auto raw =
            static_cast<uint16_t>(Raw(value, scale, std::numeric_limits<int16_t>::min(),
                                      std::numeric_limits<int16_t>::max()));
        out_.push_back(static_cast<uint8_t>(raw >> 8));
        out_.push_back(static_cast<uint8_t>(raw));
    }
    void Int32s(const Triple& values, double scale) {
        for (const double value : values) {
            Int32(value, scale);
        }
    }
    void Int16s(const Triple& values, double scale) {
        for (const double value : values) {
            Int16(value, scale);
        }
    }
    void Bcd3s(const Triple& values) {
        for (const double value : values) {
            uint8_t bytes[3];
            EncodeBcd3(value, bytes);
            out_.insert(out_.end(), bytes, bytes + 3);
        }
    }
    void Zeros(size_t count) { out_.insert(out_.end(), count, 0); }

  private:
    std::vector<uint8_t>& out_;
};

// Field scales of the integer blocks; the "VT5300" 48-byte reply carries the BlockA
// positions with the BlockB scales.
struct BlockScales {
    double acc, fre, vel, disp;
};
// The same value gives different integers per block: an acceleration of 1 is 1000000 with kScalesA
// and 1000 with kScalesB.
constexpr BlockScales kScalesA{0.000001, 0.01, 0.000001, 0.000001};
constexpr BlockScales kScalesB{0.001, 0.1, 0.000001, 0.0000001};

// Two triples of 16-bit values: the 12 bytes that separate an extended layout from its plain form.
void WriteExtension(Writer& writer, const SensorValues& values) {
    writer.Int16s(values.ac, 0.001);
    writer.Int16s(values.vp, 0.001);
}

// `aux` sits between acceleration and frequency here, while blocks B and C end with it. Without
// the extension this is 12 + 2 + 6 + 12 + 12 = 44 bytes.
void WriteBlockA(Writer& writer, const SensorValues& values, const BlockScales& scales,
                 bool withExtension) {
    writer.Int32s(values.acc, scales.acc);
    writer.Int16(values.aux, 0.01);
    writer.Int16s(values.fre, scales.fre);
    writer.Int32s(values.vel, scales.vel);
    writer.Int32s(values.disp, scales.disp);
    if (withExtension) {
        WriteExtension(writer, values);
    }
}

// `aux` stays last even with the extension, so it moves from offset 42 to offset 54.
void WriteBlockB(Writer& writer, const SensorValues& values, bool withExtension) {
    writer.Int32s(values.acc, kScalesB.acc);
    writer.Int16s(values.fre, kScalesB.fre);
    writer.Int32s(values.vel, kScalesB.vel);
    writer.Int32s(values.disp, kScalesB.disp);
    if (withExtension) {
        WriteExtension(writer, values);
    }
    writer.Int16(values.aux, 0.01);
}

// BCD accelerations take 9 bytes instead of 12, so the block is 41 bytes long, or 53 extended.
void WriteBlockC(Writer& writer, const SensorValues& values, bool withExtension) {
    writer.Bcd3s(values.acc);
    writer.Int16s(values.fre, 0.1);
    writer.Int32s(values.vel, 0.000001);
    writer.Int32s(values.disp, 0.0000001);
    if (withExtension) {
        WriteExtension(writer, values);
    }
    writer.Int16(values.aux, 0.01);
}

// Unsigned 24-bit, least significant byte first, offset by 90000 thousandths of a g.
void WriteBasic24(std::vector<uint8_t>& out, const SensorValues& values, bool padded) {
    for (const double value : values.acc) {
        // The lower limit equals the offset, so the sum can't go below zero, and the upper one
        // keeps it within 24 bits. An acceleration of 1 gives 1000 + 90000 = 91000 = 0x016378,
        // sent as 78 63 01.
        const auto raw = static_cast<uint32_t>(Raw(value, 0.001, -90000, 0xFFFFFF - 90000) + 90000);
        out.push_back(static_cast<uint8_t>(raw));
        out.push_back(static_cast<uint8_t>(raw >> 8));
        out.push_back(static_cast<uint8_t>(raw >> 16));
        if (padded) {
            out.push_back(0);
        }
    }
}

}  // namespace

void EncodeBcd3(double value, uint8_t* out) {
    // Five digits hold at most 99.999; larger magnitudes are clamped to that.
    const int64_t magnitude = Raw(std::fabs(value), 0.001, 0, 99999);
    // A negative value that rounds to zero loses its sign: -0.0004 is sent as 00 00 00.
    const int sign = value < 0 && magnitude > 0 ? 1 : 0;
    const int digits[5] = {
        static_cast<int>(magnitude / 10000),    static_cast<int>(magnitude / 1000 % 10),
        static_cast<int>(magnitude / 100 % 10), static_cast<int>(magnitude / 10 % 10),
        static_cast<int>(magnitude % 10),
    };
    // For -12.345 the digits are 1 2 3 4 5 and the bytes 11 23 45.
    out[0] = static_cast<uint8_t>(sign << 4 | digits[0]);
    out[1] = static_cast<uint8_t>(digits[1] << 4 | digits[2]);
    out[2] = static_cast<uint8_t>(digits[3] << 4 | digits[4]);
}

std::vector<uint8_t> EncodePayload(PayloadLayout layout, const PayloadContext& context,
                                   const SensorValues& values) {
    std::vector<uint8_t> out;
    // The longest layouts, BlockAExt and BlockBExt, need 56 bytes.
    out.reserve(56);
    Writer writer(out);
    switch (layout) {
        case PayloadLayout::BlockALead:
            // The lead moves the 44 bytes of block A four places on, for 48 in total.
            writer.Zeros(4);
            WriteBlockA(writer, values, context.modelIndex == kVT5300 ? kScalesB : kScalesA, false);
            break;
        case PayloadLayout::BlockA:
        case PayloadLayout::BlockAExt:
            WriteBlockA(writer, values, kScalesA, layout == PayloadLayout::BlockAExt);
            break;
        case PayloadLayout::BlockB:
        case PayloadLayout::BlockBExt:
            WriteBlockB(writer, values, layout == PayloadLayout::BlockBExt);
            break;
        case PayloadLayout::BlockC:
        case PayloadLayout::BlockCExt:
            WriteBlockC(writer, values, layout == PayloadLayout::BlockCExt);
            break;
        case PayloadLayout::Acc32: {
            const bool milli = context.protocolIndex != kTazu68 && context.modelIndex == kVT5300;
            writer.Int32s(values.acc, milli ? 0.001 : 0.000001);
            break;
        }
        case PayloadLayout::Bcd:
            writer.Bcd3s(values.acc);
            break;
        case PayloadLayout::Basic24:
            // Function 0x04 pads each value to four bytes, 12 in all; other functions give 9.
            WriteBasic24(out, values, context.function == 0x04);
            break;
        case PayloadLayout::Registers:
            // The four registers from register 2 of the register image (see ModbusRead).
            WriteBasic24(out, values, context.function == 0x04);
            // Cuts the 9 or 12 bytes to four registers. With 0x04 two padded values remain;
            // otherwise the third value loses its high byte.
            out.resize(8);
            break;
    }
    return out;
}

}  // namespace velmora::sim
