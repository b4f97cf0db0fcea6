/*
 * Checks how raw sensor replies become a MeasurementRecord across the Modbus and Tazu_68 layouts.
 * The builders from frames.h wrap known integers into whole frames, the local Modbus and Tazu
 * helpers run those through the decoders, and the tests compare the record with the same integers
 * scaled by hand. The layout depends on model, protocol and data length, so the cases vary these.
 * Replies that carry a frequency end with the source at Device, acceleration-only ones with
 * Estimate. The m/s2 factor is 9.8 for BlockA and BlockB but 9.81 for the other layouts, so the
 * two must not be merged.
 */
#include <gtest/gtest.h>

#include "frames.h"
#include "protocol/decoders.h"
#include "protocol/sensor_types.h"

namespace velmora {
namespace {

using test::Bytes;

// 16-bit fields are scaled in single precision, then widened.
double Single(int raw, float scale) {
    // The product has to be rounded as a float before it is widened: 1234 * 0.01f differs from the
    // double 12.34 by far more than the few units in the last place that EXPECT_DOUBLE_EQ
    // tolerates.
    return static_cast<double>(static_cast<float>(raw) * scale);
}

// Negative values and the limits of both integer widths are included so that a lost sign extension
// or a wrong field width shows. The lowest int32 is written as a subtraction because 2147483648
// itself does not fit an int.
const test::BlockFields kFields = {
    {1234567, -1000, 2147483647},   // acc
    1234,                           // aux
    {0x04D2, -1, 32767},            // fre
    {250000, -2, -2147483647 - 1},  // vel
    {12, -34, 56},                  // disp
    {1500, -1, 0},                  // ac
    {2500, 32767, -32768},          // vp
};

struct Decoded {
    MeasurementRecord record;
    FreSource source = FreSource::Device;
    bool published = false;
};

// Builds a reply from address 1 whose function code is the protocol number plus 2. A test can
// choose the initial source to see whether decoding changed it.
Decoded Modbus(int model, int protocol, const Bytes& data, bool unitIsG = true,
               FreSource initial = FreSource::Device) {
    Decoded d;
    d.source = initial;
    Bytes frame = test::ModbusReply(1, static_cast<uint8_t>(protocol + 2), data);
    frame.resize(64);  // the receive buffer is always larger than the frame
    // The length passed is that of the real frame, not of the padded buffer: address, function,
    // byte count and two CRC bytes add 5 to the data. The longest block, 56 bytes, makes 61 and
    // still fits in 64.
    d.published = DecodeModbusReply(frame.data(), data.size() + 5, model, protocol, unitIsG,
                                    d.record, d.source);
    return d;
}

// The decoder receives no length argument, so the frame's own length byte has to select the
// layout. It returns nothing either, which is why published stays false here.
Decoded Tazu(const Bytes& data, bool unitIsG = true, FreSource initial = FreSource::Device) {
    Decoded d;
    d.source = initial;
    const Bytes frame = test::Tazu68Frame(1, 0x18, data);
    DecodeTazu68Frame(frame.data(), unitIsG, d.record, d.source);
    return d;
}

// Expects kFields as BlockA scales them: 32-bit fields by 0.000001, 16-bit fields by 0.01 or, in
// the extension, 0.001. Without the extension ac and vp must read zero. Only acc takes accFactor;
// velocity and displacement are the same in both units.
void ExpectBlockA(const MeasurementRecord& r, bool extension, double accFactor) {
    EXPECT_DOUBLE_EQ(r.acc[0], 1234567 * 0.000001 * accFactor);
    EXPECT_DOUBLE_EQ(r.acc[1], -1000 * 0.000001 * accFactor);
    EXPECT_DOUBLE_EQ(r.acc[2], 2147483647 * 0.000001 * accFactor);
    EXPECT_DOUBLE_EQ(r.aux, Single(1234, 0.01f));
    EXPECT_DOUBLE_EQ(r.fre[0], Single(1234, 0.01f));
    EXPECT_NEAR(r.fre[0], 12.34, 1e-6);
    EXPECT_DOUBLE_EQ(r.fre[1], Single(-1, 0.01f));
    EXPECT_DOUBLE_EQ(r.vel[1], -2 * 0.000001);
    EXPECT_DOUBLE_EQ(r.vel[2], -2147483648.0 * 0.000001);
    EXPECT_DOUBLE_EQ(r.disp[2], 56 * 0.000001);
    EXPECT_DOUBLE_EQ(r.ac[0], extension ? Single(1500, 0.001f) : 0.0);
    EXPECT_DOUBLE_EQ(r.vp[2], extension ? Single(-32768, 0.001f) : 0.0);
}

TEST(BlockATest, TazuFramesWithAndWithoutExtension) {
    for (const bool extension : {false, true}) {
        for (const bool unitIsG : {true, false}) {
            const Decoded d = Tazu(test::BlockA(kFields, extension), unitIsG);
            SCOPED_TRACE(testing::Message() << "extension " << extension << " g " << unitIsG);
            ExpectBlockA(d.record, extension, unitIsG ? 1.0 : 9.8);
            EXPECT_EQ(d.source, FreSource::Device);
        }
    }
}

// The bytes FF FF FC 18 are -1000 as a big-endian int32, so acc X is -1000 * 0.000001 = -0.001 g,
// or -0.0098 m/s2. The second call decodes into the same record and must overwrite the first
// result.
TEST(BlockATest, NegativeMilliG) {
    const uint8_t block[56] = {0xFF, 0xFF, 0xFC, 0x18};
    MeasurementRecord record;
    DecodeBlockA(block, false, true, record);
    EXPECT_DOUBLE_EQ(record.acc[0], -0.001);
    DecodeBlockA(block, false, false, record);
    EXPECT_NEAR(record.acc[0], -0.0098, 1e-12);
}

TEST(ModbusLayoutTest, MotionModelsByByteCount) {
    // "VT5400": BlockA at the first data byte for 44/56 bytes.
    ExpectBlockA(Modbus(kVT5400, kModbus03, test::BlockA(kFields, false)).record, false, 1.0);
    ExpectBlockA(Modbus(kVT5400, kModbus03, test::BlockA(kFields, true)).record, true, 1.0);

    // 48 bytes: four leading data bytes, then BlockA.
    Bytes skipped = {0xDE, 0xAD, 0xBE, 0xEF};
    // The four leading bytes are nonzero, so a decoder that started at the first data byte would
    // produce a visibly wrong acc X.
    const Bytes a = test::BlockA(kFields, false);
    skipped.insert(skipped.end(), a.begin(), a.end());
    ExpectBlockA(Modbus(kVT5400, kModbus04, skipped).record, false, 1.0);

    // "VT5300" scales the 48-byte layout further: acc x1000, fre x10, disp x0.1,
    // after the m/s2 conversion.
    const Decoded d = Modbus(kVT5300, kModbus03, skipped, false);
    // Traced for X: 1234567 * 0.000001 = 1.234567 g, times 9.8 is 12.0987566 m/s2, times 1000 is
    // 12098.7566.
    EXPECT_DOUBLE_EQ(d.record.acc[0], 1234567 * 0.000001 * 9.8 * 1000);
    // The extra factor 10 is applied in double after the single-precision scaling. This is not the
    // same number as Single(1234, 0.1f), which the BlockB layout expects.
    EXPECT_DOUBLE_EQ(d.record.fre[0], Single(1234, 0.01f) * 10);
    EXPECT_DOUBLE_EQ(d.record.disp[1], -34 * 0.000001 * 0.1);
    EXPECT_EQ(d.source, FreSource::Device);
}

// With 44 or 56 data bytes this model uses BlockB where kVT5400 uses BlockA. The lengths are
// equal, so the model alone separates them. BlockB has coarser acc and fre steps (0.001 and 0.1),
// a finer disp step (0.0000001), and aux as its last field.
TEST(ModbusLayoutTest, BlockBForVT5300) {
    for (const bool extension : {false, true}) {
        const Decoded d = Modbus(kVT5300, kModbus03, test::BlockB(kFields, extension), false);
        SCOPED_TRACE(extension);
        EXPECT_TRUE(d.published);
        EXPECT_DOUBLE_EQ(d.record.acc[1], -1000 * 0.001 * 9.8);
        EXPECT_DOUBLE_EQ(d.record.fre[0], Single(1234, 0.1f));
        EXPECT_NEAR(d.record.fre[0], 123.4, 1e-5);
        EXPECT_DOUBLE_EQ(d.record.vel[0], 250000 * 0.000001);
        EXPECT_DOUBLE_EQ(d.record.disp[1], -34 * 0.0000001);
        EXPECT_DOUBLE_EQ(d.record.aux, Single(1234, 0.01f));
        EXPECT_DOUBLE_EQ(d.record.vp[0], extension ? Single(2500, 0.001f) : 0.0);
        EXPECT_EQ(d.source, FreSource::Device);
    }
}

// With 20 data bytes the first three int32 values are the axes, and the step depends on the model:
// raw 1500 is 1.5 g for kVT5300 but 0.0015 g for kVT5400. The source must turn from Device to
// Estimate, as no frequency was received.
TEST(ModbusLayoutTest, AccelerationOnlyReplies) {
    Bytes data;
    test::PutInt32(data, 1500);
    test::PutInt32(data, -250);
    test::PutInt32(data, 0);
    test::PutInt32(data, 99);
    data.resize(20);
    struct Case {
        int model;
        bool unitIsG;
        double scale;
    } cases[] = {
        {kVT5300, true, 0.001},
        {kVT5300, false, 0.001 * 9.81},  // converted like every other acceleration-only path
        {kVT5400, true, 0.000001},
        {kVT5400, false, 0.000001 * 9.81},
    };
    for (const auto& c : cases) {
        const Decoded d = Modbus(c.model, kModbus03, data, c.unitIsG);
        EXPECT_TRUE(d.published);
        EXPECT_DOUBLE_EQ(d.record.acc[0], 1500 * c.scale);
        EXPECT_DOUBLE_EQ(d.record.acc[1], -250 * c.scale);
        EXPECT_EQ(d.record.acc[2], 0.0);
        EXPECT_EQ(d.source, FreSource::Estimate);
    }
}

// Each axis is (raw - 90000) / 1000 in g. Bytes 62 64 01 give 0x016462 = 91234, hence 1.234. The
// kModbus04 form has one extra byte after X and after Y; 0xAA there would corrupt an axis if it
// were not skipped.
TEST(ModbusLayoutTest, BasicModels24BitLeastSignificantFirst) {
    // 91234 - 90000 = 1234 -> 1.234 g; 90000 -> 0; 0 -> -90.
    const uint8_t x[3] = {0x62, 0x64, 0x01};  // 91234
    const uint8_t y[3] = {0x90, 0x5F, 0x01};  // 90000
    const uint8_t z[3] = {0x00, 0x00, 0x00};
    Bytes data03 = {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
    Bytes data04 = {x[0], x[1], x[2], 0xAA, y[0], y[1], y[2], 0xAA, z[0], z[1], z[2]};
    for (const int model : {kVT5100, kVT5200}) {
        const Decoded d3 = Modbus(model, kModbus03, data03);
        const Decoded d4 = Modbus(model, kModbus04, data04, false);
        EXPECT_TRUE(d3.published && d4.published);
        EXPECT_DOUBLE_EQ(d3.record.acc[0], 1.234);
        EXPECT_DOUBLE_EQ(d3.record.acc[1], 0.0);
        EXPECT_DOUBLE_EQ(d3.record.acc[2], -90.0);
        EXPECT_DOUBLE_EQ(d4.record.acc[0], 1.234 * 9.81);
        EXPECT_DOUBLE_EQ(d4.record.acc[2], -90.0 * 9.81);
        EXPECT_EQ(d3.source, FreSource::Estimate);
    }
}

// The minimum is 9 data bytes for kModbus03 and 11 for kModbus04, enough to reach the last byte of
// Z. Below that the decoder must return false and leave both record and source as they were.
TEST(ModbusLayoutTest, BasicRepliesTooShortAreNotPublished) {
    struct Case {
        int protocol;
        size_t dataBytes;
        bool published;
    } cases[] = {
        {kModbus03, 8, false}, {kModbus03, 9, true},  {kModbus04, 10, false},
        {kModbus04, 11, true}, {kModbus03, 0, false},
    };
    for (const auto& c : cases) {
        const Decoded d =
            Modbus(kVT5100, c.protocol, Bytes(c.dataBytes, 0x01), true, FreSource::Device);
        EXPECT_EQ(d.published, c.published) << c.protocol << " N=" << c.dataBytes;
        if (!c.published) {
            EXPECT_EQ(d.record.acc[0], 0.0);
            EXPECT_EQ(d.source, FreSource::Device);
        }
    }
}

// The high half of the first byte carries the sign and the other five digits read as two whole and
// three decimal places. So 10 98 76 is -09.876, and F1 00 01 is -10.001, which shows that a sign
// digit other than 1 also means negative.
TEST(Bcd3Test, SignAndDigits) {
    struct Case {
        uint8_t bytes[3];
        double g;
    } cases[] = {
        {{0x00, 0x12, 0x34}, 1.234},  {{0x10, 0x98, 0x76}, -9.876},  {{0x00, 0x00, 0x00}, 0.0},
        {{0x09, 0x99, 0x99}, 99.999}, {{0xF1, 0x00, 0x01}, -10.001},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Bcd3(c.bytes, true), c.g, 1e-12);
        EXPECT_NEAR(Bcd3(c.bytes, false), c.g * 9.81, 1e-12);
    }
}

// Nine data bytes hold three BCD values of three bytes, one for each axis.
TEST(TazuLayoutTest, BcdAccelerationFrame) {
    const Bytes data = {0x00, 0x12, 0x34, 0x10, 0x98, 0x76, 0x00, 0x00, 0x00};
    const Decoded g = Tazu(data);
    EXPECT_NEAR(g.record.acc[0], 1.234, 1e-12);
    EXPECT_NEAR(g.record.acc[1], -9.876, 1e-12);
    EXPECT_EQ(g.record.acc[2], 0.0);
    EXPECT_EQ(g.source, FreSource::Estimate);
    const Decoded ms2 = Tazu(data, false);
    EXPECT_NEAR(ms2.record.acc[1], -9.876 * 9.81, 1e-12);
}

// Twelve data bytes are three int32 values in steps of 0.000001 g, so -2000000 becomes -2.0 g. The
// length alone tells them from the nine-byte BCD form.
TEST(TazuLayoutTest, Int32AccelerationFrameConvertsToMs2) {
    Bytes data;
    test::PutInt32(data, -2000000);
    test::PutInt32(data, 1);
    test::PutInt32(data, 2147483647);
    EXPECT_DOUBLE_EQ(Tazu(data).record.acc[0], -2.0);
    EXPECT_DOUBLE_EQ(Tazu(data, false).record.acc[0], -2.0 * 9.81);
    EXPECT_DOUBLE_EQ(Tazu(data).record.acc[2], 2147.483647);
    EXPECT_EQ(Tazu(data).source, FreSource::Estimate);
}

// BlockC starts with three BCD accelerations instead of int32 values, which makes it 41 bytes, or
// 53 with the extension. Its fre and disp steps match BlockB, but its acceleration converts with
// 9.81.
TEST(TazuLayoutTest, BlockC) {
    for (const bool extension : {false, true}) {
        Bytes data = {0x00, 0x12, 0x34, 0x10, 0x98, 0x76, 0x00, 0x00, 0x05};
        test::PutInt16(data, 125);    // fre X 12.5
        test::PutInt16(data, 250);    // fre Y
        test::PutInt16(data, -1);     // fre Z
        test::PutInt32(data, 1000);   // vel X
        test::PutInt32(data, -1000);  // vel Y
        test::PutInt32(data, 7);      // vel Z
        test::PutInt32(data, 5000);   // disp X
        test::PutInt32(data, 6000);
        test::PutInt32(data, -7000);
        if (extension) {
            for (int16_t v : {100, 200, 300, 400, 500, 600})
                test::PutInt16(data, v);
        }
        // Aux comes last, after the optional extension, so its offset moves by 12 bytes between
        // the two lengths.
        test::PutInt16(data, 4321);  // aux
        ASSERT_EQ(data.size(), extension ? 53u : 41u);
        const Decoded d = Tazu(data, false);
        SCOPED_TRACE(extension);
        EXPECT_NEAR(d.record.acc[0], 1.234 * 9.81, 1e-12);
        EXPECT_NEAR(d.record.acc[2], 0.005 * 9.81, 1e-12);
        EXPECT_DOUBLE_EQ(d.record.fre[0], Single(125, 0.1f));
        EXPECT_DOUBLE_EQ(d.record.vel[1], -1000 * 0.000001);
        EXPECT_DOUBLE_EQ(d.record.disp[2], -7000 * 0.0000001);
        EXPECT_DOUBLE_EQ(d.record.aux, Single(4321, 0.01f));
        EXPECT_DOUBLE_EQ(d.record.vp[2], extension ? Single(600, 0.001f) : 0.0);
        EXPECT_EQ(d.source, FreSource::Device);
    }
}

// A length that matches no layout must change nothing. The record and source begin with values
// that differ from the defaults, so even a reset to zero would be noticed.
TEST(TazuLayoutTest, UnknownLengthKeepsTheRecord) {
    MeasurementRecord record;
    record.acc = {1, 2, 3};
    FreSource source = FreSource::Estimate;
    const Bytes frame = test::Tazu68Frame(1, 0x18, Bytes(16, 0x55));  // L = 20
    DecodeTazu68Frame(frame.data(), true, record, source);
    EXPECT_EQ(record.acc, (Triple{1, 2, 3}));
    EXPECT_EQ(source, FreSource::Estimate);
}

}  // namespace
}  // namespace velmora
