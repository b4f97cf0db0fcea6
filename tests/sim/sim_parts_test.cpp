// The simulator's parts without a device: encoders against the core's decoders, the
// request splitter, the sensor's answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "protocol/decoders.h"
#include "protocol/sensor_types.h"
#include "sim/bus_line.h"
#include "sim/payload_encoders.h"
#include "sim/pty_device.h"
#include "sim/request_splitter.h"
#include "sim/sensor_frames.h"
#include "sim/sensor_state.h"
#include "sim/signal_model.h"
#include "sim/sim_options.h"
#include "sim/start_lines.h"

namespace velmora::sim {
namespace {

// Runs the simulator's parts directly in the test process, with no pseudo-terminal and no waiting:
// sensor time is passed in as seconds and line time as time points. Values pass through the
// payload encoders into frames that the core's own decoders read back; raw bytes pass through
// RequestSplitter to classified pieces; whole requests go to SensorCore::Handle, whose replies,
// notes and changed settings are compared. The later tests cover the signal, the shared line's
// timing, the peer's line settings and the command line. Objects that keep state, such as a
// pending write, are built anew where a case must start fresh.
struct Bcd3Case {
    double value;
    // Sign nibble, two integer digits, three decimals: -9.876 is 1 09 876, hence 10 98 76.
    uint8_t bytes[3];
};

TEST(PayloadEncoderTest, Bcd3) {
    const Bcd3Case cases[] = {
        {1.234, {0x00, 0x12, 0x34}},    {-9.876, {0x10, 0x98, 0x76}},
        {0.0, {0x00, 0x00, 0x00}},      {-0.0004, {0x00, 0x00, 0x00}},  // no negative zero
        {150.0, {0x09, 0x99, 0x99}},  // clamped to the largest value
        {-12.3456, {0x11, 0x23, 0x46}},
    };
    for (const Bcd3Case& c : cases) {
        uint8_t bytes[3];
        EncodeBcd3(c.value, bytes);
        EXPECT_EQ(std::memcmp(bytes, c.bytes, 3), 0) << c.value;
        // The input is clamped to the encoder's range, then compared within half of the 0.001
        // step: 150 must read back as 99.999, -12.3456 as -12.346.
        EXPECT_NEAR(Bcd3(bytes, true), std::max(-99.999, std::min(99.999, c.value)), 0.0005)
            << c.value;
    }
}

// Y has the opposite sign of X and Z half its size, and the other fields differ from axis to axis,
// so swapped axes or a lost sign show up after decoding.
SensorValues Values(double acc) {
    SensorValues values;
    values.acc = {acc, -acc, acc / 2};
    values.fre = {12.5, 25, 50};
    values.vel = {0.0125, 0.002, 0.0003};
    values.disp = {0.00012, 0.0000345, 0.000001};
    values.ac = {0.707, 0.354, 0.177};
    values.vp = {1, 0.5, 0.25};
    return values;
}

// Values beyond a field's range are clamped, never wrapped into the opposite sign.
TEST(PayloadEncoderTest, OutOfRangeValuesClamp) {
    // BlockA carries micro-g in 32 signed bits: 5000 g would be 5,000,000,000 steps, more than the
    // 2,147,483,647 that fit, so the largest field value, 2147.483647 g, must come back.
    const std::vector<uint8_t> blockA =
        EncodePayload(PayloadLayout::BlockA, {kTazu68, kVT5400, 0}, Values(5000));
    MeasurementRecord record;
    DecodeBlockA(blockA.data(), false, true, record);
    EXPECT_NEAR(record.acc[0], 2147.483647, 1e-9);
    EXPECT_NEAR(record.acc[1], -2147.483648, 1e-9);

    const std::vector<uint8_t> basic =
        EncodePayload(PayloadLayout::Basic24, {kModbus03, kVT5100, 0x03}, Values(-100));
    ASSERT_EQ(basic.size(), 9u);
    // Three bytes per axis, low byte first. X is -100 g here, below the range, and has to stop at
    // raw 0; a wrapped value would come out as a large positive one.
    EXPECT_EQ(basic[0] | basic[1] << 8 | basic[2] << 16, 0);  // -90 g, the lowest
}

// Each layout in a frame of the size the tool expects, decoded by the core.
struct LayoutCase {
    PayloadLayout layout;
    int protocol;
    int model;
    // Payload bytes without the frame around them. The extended layouts add 12 to their base, 44
    // to 56 or 41 to 53, for the ac and vp values.
    size_t dataSize;
    // Half the acceleration step, which can depend on the model: BlockALead has 0.001 g steps on
    // VT5300 and 0.000001 g steps on VT5400.
    double accTolerance;
};

TEST(PayloadEncoderTest, EveryLayoutRoundTripsThroughTheCore) {
    const LayoutCase cases[] = {
        {PayloadLayout::BlockALead, kModbus03, kVT5300, 48, 0.0005},
        {PayloadLayout::BlockALead, kModbus03, kVT5400, 48, 5e-7},
        {PayloadLayout::BlockA, kModbus03, kVT5400, 44, 5e-7},
        {PayloadLayout::BlockAExt, kModbus04, kVT5400, 56, 5e-7},
        {PayloadLayout::BlockB, kModbus03, kVT5300, 44, 0.0005},
        {PayloadLayout::BlockBExt, kModbus04, kVT5300, 56, 0.0005},
        {PayloadLayout::Acc32, kModbus03, kVT5300, 12, 0.0005},
        {PayloadLayout::Acc32, kModbus03, kVT5400, 12, 5e-7},
        {PayloadLayout::Basic24, kModbus03, kVT5100, 9, 0.0005},
        {PayloadLayout::Basic24, kModbus04, kVT5200, 12, 0.0005},
        {PayloadLayout::BlockA, kTazu68, kVT5400, 44, 5e-7},
        {PayloadLayout::BlockAExt, kTazu68, kVT5400, 56, 5e-7},
        {PayloadLayout::BlockC, kTazu68, kVT5300, 41, 0.0005},
        {PayloadLayout::BlockCExt, kTazu68, kVT5300, 53, 0.0005},
        {PayloadLayout::Acc32, kTazu68, kVT5200, 12, 5e-7},
        {PayloadLayout::Bcd, kTazu68, kVT5100, 9, 0.0005},
    };
    // More decimals than a 0.001 g step can hold, so rounding is really tested: X becomes 0.877,
    // off by 0.00046 with 0.0005 allowed.
    const SensorValues values = Values(0.87654);
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::string(LayoutName(c.layout)) + " " + kProtocolNames[c.protocol] + " " +
                     kModelCodes[c.model]);
        // Protocol index plus 2 is the Modbus function, 3 or 4, which holds only while the
        // protocol constants keep their values. Basic24 depends on it: 9 bytes with function 3, 12
        // with function 4.
        const auto function = static_cast<uint8_t>(c.protocol + 2);
        const Bytes data = EncodePayload(c.layout, {c.protocol, c.model, function}, values);
        // Has to stop the test: DecodeTazu68Frame gets only a pointer, so decoding a payload of
        // the wrong length could read past the frame.
        ASSERT_EQ(data.size(), c.dataSize);
        MeasurementRecord record;
        FreSource freSource = FreSource::Device;
        if (c.protocol == kTazu68) {
            const Bytes frame = Tazu68DataFrame(1, 0x18, data);
            DecodeTazu68Frame(frame.data(), true, record, freSource);
        } else {
            const Bytes frame = ModbusReadReply(1, function, data);
            ASSERT_TRUE(DecodeModbusReply(frame.data(), frame.size(), c.model, c.protocol, true,
                                          record, freSource));
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(record.acc[axis], values.acc[axis], c.accTolerance) << axis;
        }
        if (freSource == FreSource::Device) {
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(record.fre[axis], values.fre[axis], 0.05);
                EXPECT_NEAR(record.vel[axis], values.vel[axis], 5e-7);
                EXPECT_NEAR(record.disp[axis], values.disp[axis], 5e-7);
            }
            EXPECT_NEAR(record.aux, 25.0, 0.005);
        }
    }
}

// ---- Request splitter ----

std::vector<ReceivedPiece::Kind> Kinds(const std::vector<ReceivedPiece>& pieces) {
    std::vector<ReceivedPiece::Kind> kinds;
    for (const ReceivedPiece& piece : pieces) {
        kinds.push_back(piece.kind);
    }
    return kinds;
}

using Kind = ReceivedPiece::Kind;

TEST(RequestSplitterTest, ModbusJunkThenTwoFramesInPieces) {
    RequestSplitter splitter(kModbus03);
    Bytes stream{0x55, 0x01, 0x03, 0x00, 0x00, 0x00, 0x18, 0x45, 0xC0};
    Bytes write{0x01, 0x06, 0x00, 0x11, 0x00, 0x05};
    AppendModbusCrc(write);
    stream.insert(stream.end(), write.begin(), write.end());
    std::vector<ReceivedPiece> pieces;
    // The 17 bytes arrive in six feeds; the first brings the stray byte together with the start of
    // a frame, so the splitter has to keep bytes from one call to the next.
    for (size_t at = 0; at < stream.size(); at += 3) {
        const size_t count = std::min<size_t>(3, stream.size() - at);
        for (ReceivedPiece& piece : splitter.Feed(stream.data() + at, count)) {
            pieces.push_back(std::move(piece));
        }
    }
    ASSERT_EQ(Kinds(pieces), (std::vector<Kind>{Kind::Junk, Kind::Frame, Kind::Frame}));
    EXPECT_EQ(pieces[0].bytes, Bytes{0x55});
    EXPECT_EQ(pieces[2].bytes[1], 0x06);
    EXPECT_FALSE(splitter.HasPartial());
}

TEST(RequestSplitterTest, Tazu68BadSumAndOverlongLength) {
    RequestSplitter splitter(kTazu68);
    // The checksum is the sum from the length byte on: 04+01+18 = 1D in hex. A length of 0x70,
    // 112, is over the limit, so the splitter gives up those two bytes at once instead of waiting
    // for so many, and finds the next start.
    const Bytes stream{0x68, 0x04, 0x01, 0x18, 0x1E,   // sum off by one
                       0x68, 0x70,                     // length above 60
                       0x68, 0x04, 0x01, 0x18, 0x1D};  // the read request
    const std::vector<ReceivedPiece> pieces = splitter.Feed(stream.data(), stream.size());
    ASSERT_EQ(Kinds(pieces), (std::vector<Kind>{Kind::BadChecksum, Kind::Junk, Kind::Frame}));
    EXPECT_EQ(pieces[1].bytes, (Bytes{0x68, 0x70}));
}

TEST(RequestSplitterTest, PartialFrameIsJunkAfterAPause) {
    RequestSplitter splitter(kModbus03);
    const Bytes start{0x01, 0x03, 0x00};
    EXPECT_TRUE(splitter.Feed(start.data(), start.size()).empty());
    EXPECT_TRUE(splitter.HasPartial());
    // Flush takes no time argument: the caller decides when a pause was long enough, and until
    // then the bytes count as the start of a frame.
    const std::vector<ReceivedPiece> flushed = splitter.Flush();
    ASSERT_EQ(Kinds(flushed), std::vector<Kind>{Kind::Junk});
    EXPECT_EQ(flushed[0].bytes, start);
}

// ---- The sensor's answers ----

SensorCore Sensor(int protocol, int model, uint8_t address = 1) {
    SensorSettings settings;
    settings.protocolIndex = protocol;
    settings.modelIndex = model;
    settings.address = address;
    return SensorCore(settings, SignalModel({{{12.5, 1}, {25, 0.5}, {50, 0.25}}}));
}

Bytes ModbusRequest(uint8_t function, unsigned first, unsigned second, uint8_t address = 1) {
    // Both numbers go out high byte first, then the CRC. The same shape serves a read (first
    // register, count) and a write (register, value): register 17 with 0x0105 becomes 00 11 01 05.
    Bytes frame{address,
                function,
                static_cast<uint8_t>(first >> 8),
                static_cast<uint8_t>(first),
                static_cast<uint8_t>(second >> 8),
                static_cast<uint8_t>(second)};
    AppendModbusCrc(frame);
    return frame;
}

struct ModbusAnswerCase {
    const char* name;
    Bytes request;
    Bytes reply;  // empty: a read reply of `replyData` bytes
    size_t replyData;
};

TEST(SensorCoreTest, ModbusAnswers) {
    // The image is 24 registers long: 20 + 4 just fits, 20 + 5 gives exception 2. A read takes 1
    // to 125 registers, so 0 and 126 give exception 3. A set high byte is refused as a value too,
    // not cut down to the 5 in the low byte.
    const ModbusAnswerCase cases[] = {
        {"tool's read", ModbusRequest(0x03, 0, 24), {}, 48},
        {"part of the image", ModbusRequest(0x04, 20, 4), {}, 8},
        {"beyond the image", ModbusRequest(0x03, 20, 5), ModbusException(1, 0x03, 0x02), 0},
        {"count 0", ModbusRequest(0x03, 0, 0), ModbusException(1, 0x03, 0x03), 0},
        {"count 126", ModbusRequest(0x04, 0, 126), ModbusException(1, 0x04, 0x03), 0},
        {"other function", ModbusRequest(0x01, 0, 8), ModbusException(1, 0x01, 0x01), 0},
        {"write high byte", ModbusRequest(0x06, 17, 0x0105), ModbusException(1, 0x06, 0x03), 0},
        {"parity code 3", ModbusRequest(0x06, 9, 3), ModbusException(1, 0x06, 0x03), 0},
        {"write echoed", ModbusRequest(0x06, 19, 10), ModbusRequest(0x06, 19, 10), 0},
    };
    for (const ModbusAnswerCase& c : cases) {
        SensorCore sensor = Sensor(kModbus03, kVT5300);
        const Response response = sensor.Handle(c.request, 0.1);
        ASSERT_EQ(response.frames.size(), 1u) << c.name;
        if (c.reply.empty()) {
            EXPECT_EQ(response.frames[0].size(), c.replyData + 5) << c.name;
            EXPECT_EQ(response.frames[0][2], c.replyData) << c.name;
        } else {
            EXPECT_EQ(response.frames[0], c.reply) << c.name;
        }
    }
}

TEST(SensorCoreTest, ModbusBasicModelsReplyWithTheirThreeValues) {
    SensorCore sensor = Sensor(kModbus04, kVT5100);
    // Four registers would mean 8 data bytes; the basic model answers with its fixed 12 instead, a
    // four-byte slot for each of three values.
    const Response response = sensor.Handle(ModbusRequest(0x04, 2, 4), 0.1);
    ASSERT_EQ(response.frames.size(), 1u);
    EXPECT_EQ(response.frames[0][2], 12);  // X, Y, Z at 3-5, 7-9, 11-13
}

TEST(SensorCoreTest, Tazu68Answers) {
    SensorCore sensor = Sensor(kTazu68, kVT5300);
    // The motion read gets BlockC with extension (L = 57), the basic read Bcd3 (L = 13).
    EXPECT_EQ(sensor.Handle({0x68, 0x04, 0x01, 0x18, 0x1D}, 0.1).frames.at(0)[1], 57);
    // The length counts itself, address, command, checksum and the payload: 4 + 53 = 57 for BlockC
    // with extension, 4 + 9 = 13 for Bcd3. at(0) throws if there is no reply, which fails the test
    // instead of reading an empty vector.
    EXPECT_EQ(sensor.Handle({0x68, 0x04, 0x01, 0x04, 0x09}, 0.1).frames.at(0)[1], 13);
    // An unknown command is answered with status 1.
    EXPECT_EQ(sensor.Handle({0x68, 0x04, 0x01, 0x22, 0x27}, 0.1).frames.at(0),
              Tazu68Reply(1, 0x22, 1));
    // Only the set-address command is taken at address FF.
    EXPECT_EQ(sensor.Handle({0x68, 0x04, 0xFF, 0x18, 0x1B}, 0.1).ignoredBecause, "address");
    // The status reply still carries the old address 1, although the setting is 0 right after the
    // same call. Unlike a Modbus write, no repetition is needed.
    const Response zero = sensor.Handle({0x68, 0x05, 0xFF, 0x0F, 0x00, 0x13}, 0.1);
    EXPECT_EQ(zero.frames.at(0), Tazu68Reply(1, 0x0F, 0));
    EXPECT_EQ(sensor.settings().address, 0);
}

// Address 0 reaches every Modbus sensor: a write takes effect (on its repetition, as
// any write) and is never answered; nothing else in a broadcast means anything.
TEST(SensorCoreTest, ModbusBroadcastWriteTakesEffectUnanswered) {
    SensorCore sensor = Sensor(kModbus03, kVT5300, 5);
    // Register 19 is the output rate and value 3 stands for 25 Hz. Nothing is applied by the first
    // write; it yields just the pending note.
    const Bytes write = ModbusRequest(0x06, 19, 3, 0);
    EXPECT_EQ(sensor.AddressingOf(write), Addressing::Broadcast);
    const Response first = sensor.Handle(write, 0.1);
    EXPECT_TRUE(first.frames.empty());
    EXPECT_EQ(first.notes, std::vector<std::string>{"pending register 19 3"});
    const Response second = sensor.Handle(write, 0.1);
    EXPECT_TRUE(second.frames.empty());
    EXPECT_EQ(second.notes, std::vector<std::string>{"change rate 25"});
    EXPECT_EQ(sensor.settings().outputRate, 25);

    EXPECT_TRUE(sensor.Handle(ModbusRequest(0x06, 19, 11, 0), 0.1).frames.empty());  // bad value
    EXPECT_EQ(sensor.Handle(ModbusRequest(0x03, 0, 24, 0), 0.1).ignoredBecause, "broadcast");
    EXPECT_EQ(sensor.Handle(ModbusRequest(0x03, 0, 24, 6), 0.1).ignoredBecause, "address");
    // A sensor set to address 0 takes address 0 as its own, as before.
    SensorCore zero = Sensor(kModbus03, kVT5300, 0);
    EXPECT_EQ(zero.Handle(ModbusRequest(0x03, 0, 24, 0), 0.1).frames.size(), 1u);
}

// ---- The signal ----

// The sensor's velocity is the RMS of the integrated sine; displacement stays the peak.
TEST(SignalModelTest, VelocityIsRmsDisplacementIsPeak) {
    // RMS velocity is a*g / (2*pi*f) / sqrt(2): for 1 g at 50 Hz 9.80665 / 314.159 / 1.41421 =
    // 0.0220728 m/s, or 22.0728 mm/s. Peak displacement is a*g / (2*pi*f)^2, here 99.3621 µm. At 0
    // Hz both formulas would divide by zero, so the model has to return 0 there.
    struct Case {
        double frequency, amplitude, velocityMmS, displacementUm;
    };
    const Case cases[] = {
        {50, 1.0, 22.0728, 99.3621},  // 1 g at 50 Hz: zone D in every profile
        {50, 0.1, 2.20728, 9.93621},  // zone B for group 2 rigid
        {12.5, 0.04, 3.53165, 63.5917},
        {0, 1.0, 0, 0},  // a constant has no vibration velocity
    };
    for (const Case& c : cases) {
        const SensorValues values = SignalModel({{{c.frequency, c.amplitude}, {}, {}}}).At(0.3);
        EXPECT_NEAR(values.vel[0] * 1000, c.velocityMmS, 1e-4) << c.frequency << " " << c.amplitude;
        EXPECT_NEAR(values.disp[0] * 1e6, c.displacementUm, 1e-4);
        EXPECT_NEAR(values.ac[0], c.amplitude / std::sqrt(2.0), 1e-12);
        EXPECT_EQ(values.vp[0], c.amplitude);
    }
}

TEST(SignalModelTest, DriftGoesFromLowToHighAndBackOverItsPeriod) {
    const AmplitudeDrift drift{300, 0.3, 1.0};
    const SignalModel model({{{12.5, 0.04}, {25, 0.03}, {40, 0.02}}}, drift);
    // 75 s is halfway up: 0.3 + 0.7 / 2 = 0.65. 150 s is the top, 225 s halfway down, and 450 s is
    // 150 s into the second period, back at 1.0.
    const struct {
        double time, factor;
    } points[] = {{0, 0.3}, {75, 0.65}, {150, 1.0}, {225, 0.65}, {300, 0.3}, {450, 1.0}};
    for (const auto& point : points) {
        const SensorValues values = model.At(point.time);
        EXPECT_NEAR(values.vp[0], 0.04 * point.factor, 1e-12) << point.time;
        EXPECT_NEAR(values.vp[2], 0.02 * point.factor, 1e-12) << point.time;
        EXPECT_NEAR(values.vel[0], SignalModel::RmsVelocity({12.5, 0.04 * point.factor}), 1e-12);
        EXPECT_LE(std::fabs(values.acc[1]), 0.03 * point.factor + 1e-12);
    }
    EXPECT_EQ(AmplitudeDrift{}.FactorAt(123), 1.0);
}

// ---- The shared line ----

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::nanoseconds;

long long Micros(Clock::duration d) {
    return duration_cast<microseconds>(d).count();
}

TEST(BusLineTest, CharactersOfTenOrElevenBits) {
    // Start, 8 data and stop bit make 10, parity adds an eleventh: 10 / 9600 s = 1,041,666 ns, 11
    // / 9600 s = 1,145,833 ns, with the fraction dropped. The gap is 3.5 characters, 3645 µs at
    // 9600 N.
    const BusLine line({true, microseconds{3000}});
    EXPECT_EQ(duration_cast<nanoseconds>(line.CharacterTime({9600, 'N'})).count(), 1041666);
    EXPECT_EQ(duration_cast<nanoseconds>(line.CharacterTime({9600, 'E'})).count(), 1145833);
    EXPECT_EQ(duration_cast<nanoseconds>(line.CharacterTime({115200, 'O'})).count(), 95486);
    EXPECT_EQ(Micros(line.FrameGap({9600, 'N'})), 3645);
    EXPECT_EQ(BusLine({false, {}}).CharacterTime({9600, 'N'}).count(), 0);
}

// A request, its reply and the next request: one frame at a time, each starting 3.5
// characters after the line fell quiet, the reply also after the turnaround.
TEST(BusLineTest, FramesFollowEachOtherWithGapsAndTurnaround) {
    BusLine line({true, microseconds{3000}});
    const LineSetting setting{9600, 'N'};
    const Clock::time_point t0 = Clock::now();
    const Clock::time_point requestEnd = line.BookRequest(t0, 8, setting);
    EXPECT_EQ(Micros(requestEnd - t0), 8333);
    const std::vector<TimedPiece> reply = line.BookReply(requestEnd, Bytes(53, 0xAA), setting);
    size_t bytes = 0;
    for (size_t i = 0; i < reply.size(); ++i) {
        // Added before the comparison because a piece is due when its last character has passed,
        // not its first.
        bytes += reply[i].bytes.size();
        EXPECT_EQ(reply[i].due, requestEnd + line.FrameGap(setting) + microseconds{3000} +
                                    line.CharacterTime(setting) * static_cast<long>(bytes));
    }
    EXPECT_EQ(bytes, 53u);
    EXPECT_EQ(reply.size(), 53u);  // byte by byte at 9600 baud
    // Request, gap, turnaround and 53 characters add up to 70,186 µs; the 2 µs allow for the
    // fractions cut off.
    EXPECT_NEAR(Micros(reply.back().due - t0), 8333 + 3645 + 3000 + 55208, 2);
    EXPECT_EQ(reply.back().due, line.busyUntil());
    // A request that arrived while the reply was still going out waits for the quiet.
    const Clock::time_point next = line.BookRequest(t0 + microseconds{10000}, 8, setting);
    // The gap counts from the end of the reply, not from the arrival at 10 ms, and a request needs
    // no turnaround.
    EXPECT_NEAR(Micros(next - reply.back().due), 3645 + 8333, 2);

    // Faster lines are paced in pieces of half a millisecond or more.
    BusLine fast({true, microseconds{0}});
    const std::vector<TimedPiece> paced = fast.BookFrame(t0, Bytes(53, 0), {230400, 'N'});
    // A character lasts 43.4 µs at 230400 baud, so 11 take about 0.48 ms, and 53 bytes need five
    // pieces.
    EXPECT_EQ(paced.size(), 5u);  // 11 bytes a piece
    EXPECT_EQ(paced.front().bytes.size(), 11u);
}

TEST(BusLineTest, UntimedLineKeepsOnlyTheTurnaround) {
    BusLine line({false, microseconds{2000}});
    const Clock::time_point t0 = Clock::now();
    // No character time and no gap: the request ends as it arrives, and the reply comes in one
    // piece 2 ms later.
    const Clock::time_point requestEnd = line.BookRequest(t0, 8, {9600, 'N'});
    EXPECT_EQ(requestEnd, t0);
    const std::vector<TimedPiece> reply = line.BookReply(requestEnd, Bytes(53, 0), {9600, 'N'});
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(Micros(reply[0].due - t0), 2000);
}

// ---- Line settings as the pseudo-terminal shows them ----

struct LineMatchCase {
    PeerLine peer;
    char own;
    bool matches;
};

TEST(PeerLineTest, ParityAsFarAsItShows) {
    // Odd is recognised by its own flag, even without the parity-enable flag that follows it. With
    // neither flag N and E both match; with the enable flag alone E matches and N does not. A
    // false last flag rules out a match even at 9600 N.
    const LineMatchCase cases[] = {
        {{9600, false, false, true}, 'N', true},   {{9600, false, false, true}, 'E', true},
        {{9600, false, false, true}, 'O', false},  {{9600, true, false, true}, 'O', true},
        {{9600, true, false, true}, 'N', false},   {{9600, true, false, true}, 'E', false},
        {{9600, false, true, true}, 'E', true},    {{9600, false, true, true}, 'N', false},
        {{19200, false, false, true}, 'N', false}, {{9600, false, false, false}, 'N', false},
    };
    for (const LineMatchCase& c : cases) {
        EXPECT_EQ(c.peer.Matches({9600, c.own}), c.matches)
            << c.peer.Describe() << " against " << c.own;
    }
    EXPECT_EQ((PeerLine{9600, false, false, true}.Describe()), "9600 N/E");
    EXPECT_EQ((PeerLine{19200, true, false, true}.Describe()), "19200 O");
}

// ---- Command line ----

TEST(SimOptionsTest, DefaultsAndBothOptionForms) {
    const ParsedOptions defaults = ParseSimOptions({"--link", "/tmp/x"});
    ASSERT_TRUE(defaults.options);
    const SimOptions& d = *defaults.options;
    EXPECT_EQ(d.sensor.protocolIndex, kModbus03);
    EXPECT_EQ(d.sensor.modelIndex, kVT5300);
    EXPECT_EQ(d.sensor.address, 1);
    EXPECT_EQ(d.sensor.outputRate, 0);  // answer mode
    EXPECT_EQ(d.sensor.line, (LineSetting{9600, 'N'}));
    EXPECT_EQ(d.signal[2].frequency, 50);
    EXPECT_EQ(d.signal[2].amplitude, 0.25);
    EXPECT_EQ(d.faults.chunks, ChunkMode::Whole);
    EXPECT_FALSE(d.seedGiven);

    const ParsedOptions set =
        ParseSimOptions({"--link=/tmp/y", "--protocol", "Tazu_68", "--mode=auto", "--rate", "1000",
                         "--signal", "y=7.5:2", "--chunks=bytes", "--parity", "O", "--seed", "42"});
    ASSERT_TRUE(set.options) << set.error;
    const SimOptions& o = *set.options;
    EXPECT_EQ(o.link, "/tmp/y");
    EXPECT_EQ(o.sensor.protocolIndex, kTazu68);
    EXPECT_EQ(o.sensor.outputRate, 1000);
    EXPECT_EQ(o.signal[0].frequency, 12.5);  // not named: the default
    EXPECT_EQ(o.signal[1].frequency, 7.5);
    EXPECT_EQ(o.signal[1].amplitude, 2);
    EXPECT_EQ(o.faults.chunks, ChunkMode::Bytes);
    EXPECT_EQ(o.sensor.line.parity, 'O');
    EXPECT_EQ(o.faults.seed, 42u);
    EXPECT_TRUE(o.seedGiven);
}

std::vector<unsigned> Addresses(const SimOptions& options) {
    std::vector<unsigned> addresses;
    for (const SensorSetup& setup : options.bus) {
        addresses.push_back(setup.settings.address);
    }
    return addresses;
}

TEST(SimOptionsTest, OneSensorByDefaultWithAnUntimedLine) {
    const ParsedOptions parsed = ParseSimOptions({"--link", "/tmp/x", "--address", "7"});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(Addresses(*parsed.options), std::vector<unsigned>{7});
    EXPECT_FALSE(parsed.options->timing.real);
    EXPECT_EQ(parsed.options->timing.turnaround.count(), 0);
}

// The bus-wide options are every sensor's defaults, whatever their order; the
// per-sensor form changes one sensor or adds it.
TEST(SimOptionsTest, BusOfSensorsWithTheirOwnSettings) {
    // --sensors 3 from --address 4 gives 4, 5 and 6. The form for 5 changes a sensor of that
    // range; the one for 9 lies outside it and adds a fourth.
    const ParsedOptions parsed = ParseSimOptions(
        {"--link",
         "/tmp/x",
         "--sensors",
         "3",
         "--address",
         "4",
         "--sensor",
         "5:model=VT5400,x=20:0.3,signal=z=7:2,mode=auto,rate=100,drop=0.5,ignore-config",
         "--sensor",
         "9:protocol=Modbus04,silent=1-2",
         "--model",
         "VT5100",
         "--silent",
         "4:3-4.5",
         "--drift",
         "60:0.5:2",
         "--mode",
         "auto",
         "--rate",
         "10"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const SimOptions& o = *parsed.options;
    EXPECT_EQ(Addresses(o), (std::vector<unsigned>{4, 5, 6, 9}));
    EXPECT_TRUE(o.timing.real);
    EXPECT_EQ(o.timing.turnaround.count(), 3000);

    const SensorSetup& four = o.bus[0];
    EXPECT_EQ(four.settings.modelIndex, kVT5100);
    EXPECT_EQ(four.settings.outputRate, 10);
    EXPECT_EQ(four.drift.period, 60);
    ASSERT_EQ(four.silent.size(), 1u);
    EXPECT_EQ(four.silent[0].from, 3);
    EXPECT_EQ(four.silent[0].to, 4.5);

    const SensorSetup& five = o.bus[1];
    EXPECT_EQ(five.settings.modelIndex, kVT5400);
    EXPECT_EQ(five.settings.outputRate, 100);
    // The short x= and the signal= key both set axes of the same signal: X and Z come from the
    // form, Y from the default.
    EXPECT_EQ(five.signal[0].frequency, 20);
    EXPECT_EQ(five.signal[0].amplitude, 0.3);
    EXPECT_EQ(five.signal[1].frequency, 25);  // not named: the default
    EXPECT_EQ(five.signal[2].frequency, 7);
    EXPECT_EQ(five.faults.drop, 0.5);
    EXPECT_TRUE(five.settings.ignoreConfig);
    EXPECT_EQ(five.drift.low, 0.5);  // the bus-wide drift

    const SensorSetup& nine = o.bus[3];
    EXPECT_EQ(nine.settings.protocolIndex, kModbus04);
    // Sensor 9 names no model and takes VT5100 from --model, although that option comes later on
    // the command line.
    EXPECT_EQ(nine.settings.modelIndex, kVT5100);
    EXPECT_EQ(nine.silent.size(), 1u);

    // Only --sensor forms: exactly those sensors; the line's timing can be chosen.
    const ParsedOptions forms =
        ParseSimOptions({"--link", "/tmp/x", "--sensor", "3", "--sensor", "17:model=VT5200",
                         "--line-time", "none", "--turnaround", "2.5"});
    ASSERT_TRUE(forms.options) << forms.error;
    EXPECT_EQ(Addresses(*forms.options), (std::vector<unsigned>{3, 17}));
    EXPECT_FALSE(forms.options->timing.real);
    // Given in milliseconds, kept in microseconds. The chosen turnaround still applies with
    // --line-time none.
    EXPECT_EQ(forms.options->timing.turnaround.count(), 2500);
}

// The start line of one sensor keeps its fields; a bus names each sensor on a line.
TEST(StartLinesTest, OneSensorAndABus) {
    const ParsedOptions one = ParseSimOptions({"--link", "/tmp/l", "--layout", "blockB"});
    ASSERT_TRUE(one.options);
    // The seed 9 and the device path come as arguments, not from the options. The layout field
    // appears because a layout was given; the bus lines below, without one, have no such field.
    EXPECT_EQ(StartLines(*one.options, 9, "/dev/pts/3"),
              std::vector<std::string>{"start protocol=Modbus03 model=VT5300 address=1 rate=0 "
                                       "baud=9600 parity=N seed=9 layout=blockB device=/dev/pts/3 "
                                       "link=/tmp/l"});
    // Baud rate and parity stand once in the first line because all sensors share one line
    // setting; protocol, model, rate, signal and drift can differ and are repeated for each
    // address in brackets.
    const ParsedOptions bus = ParseSimOptions(
        {"--link", "/tmp/l", "--sensors", "2", "--sensor", "2:model=VT5400,mode=auto,rate=5",
         "--baud", "19200", "--parity", "E", "--drift", "300:0.3:1", "--turnaround", "4"});
    ASSERT_TRUE(bus.options) << bus.error;
    EXPECT_EQ(StartLines(*bus.options, 9, "/dev/pts/3"),
              (std::vector<std::string>{
                  "start sensors=2 baud=19200 parity=E seed=9 line-time=real turnaround=4 "
                  "device=/dev/pts/3 link=/tmp/l",
                  "[1] sensor protocol=Modbus03 model=VT5300 rate=0 "
                  "signal=x=12.5:1,y=25:0.5,z=50:0.25 drift=300:0.3:1",
                  "[2] sensor protocol=Modbus03 model=VT5400 rate=5 "
                  "signal=x=12.5:1,y=25:0.5,z=50:0.25 drift=300:0.3:1",
              }));
}

}  // namespace
}  // namespace velmora::sim
