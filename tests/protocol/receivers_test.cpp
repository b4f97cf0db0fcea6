/*
 * Feeds hand-built Modbus and Tazu_68 frames to the receive machines and checks counters, traffic
 * log, acknowledgements and published values. Each test makes its own Harness, so no state passes
 * from one to the next. A data reply counts as a frame and either publishes or counts a miss,
 * while write echoes, exception replies and command replies leave the frame count alone.
 * ChunkingTest sends a mixed stream whole and cut up and requires equal results, because the
 * machines must keep a partial frame between calls to Feed.
 */
#include <gtest/gtest.h>

#include <random>

#include "frames.h"
#include "protocol/tazu68_frames.h"
#include "receiver_harness.h"

namespace velmora {
namespace {

using test::Bytes;
using test::Harness;

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Three 4-byte fields make 12 data bytes, so a Modbus reply is 3 + 12 + 2 = 17 bytes and a Tazu_68
// frame has L = 12 + 4 = 16, as L counts itself, address, command and sum.
Bytes AccelerationOnly(int32_t x, int32_t y, int32_t z) {
    Bytes data;
    test::PutInt32(data, x);
    test::PutInt32(data, y);
    test::PutInt32(data, z);
    return data;
}

// "VT5300" with 12 data bytes: three accelerations x 0.001.
Bytes ModbusSample(int32_t x) {
    return test::ModbusReply(1, 3, AccelerationOnly(x, -x, 0));
}

// Tazu_68 with L = 16: three accelerations x 0.000001.
Bytes TazuSample(int32_t x) {
    return test::Tazu68Frame(1, 0x18, AccelerationOnly(x, 2 * x, 0));
}

TEST(ModbusReceiverTest, ValidReplyIsLoggedCountedAndPublished) {
    Harness h(kModbus03);
    h.link.receiveState = ReceiveState::RequestSent;
    h.Feed(ModbusSample(1500));
    EXPECT_EQ(h.link.frameCount, 1);
    EXPECT_EQ(h.link.missCount, 0);
    EXPECT_EQ(h.events.timerStops, 1);
    EXPECT_EQ(h.link.receiveState, ReceiveState::Idle);
    ASSERT_EQ(h.events.published.size(), 1u);
    EXPECT_EQ(h.measurements.Texts()[0], "1.500000");
    EXPECT_EQ(h.measurements.Texts()[1], "-1.500000");
    // Each byte of the frame appears in hex followed by a space, CRC included: 1500 is 00 00 05 dc
    // and -1500 is ff ff fa 24.
    EXPECT_EQ(h.link.trafficLog.Text(),
              "Rx: 01 03 0c 00 00 05 dc ff ff fa 24 00 00 00 00 6f f3 \r\n");
}

TEST(ModbusReceiverTest, AlteredByteCountsAMissAndPublishesNothing) {
    Harness h(kModbus03);
    Bytes frame = ModbusSample(1500);
    // Byte 5 lies inside the first acceleration, so address, function and N stay right and only
    // the CRC fails.
    frame[5] ^= 0x01;
    h.Feed(frame);
    h.Feed(frame);
    EXPECT_EQ(h.link.frameCount, 2);
    EXPECT_EQ(h.link.missCount, 2);
    EXPECT_EQ(h.link.missCountText, "2");
    EXPECT_TRUE(h.events.published.empty());
}

// "VT5100"/"VT5200" replies too short for the byte positions (a standard device answers
// 4 registers with 8 data bytes) are counted in the miscount, never decoded.
TEST(ModbusReceiverTest, BasicReplyTooShortCountsAMiss) {
    // The replies carry a right CRC, so a miss can come only from their length: 9 data bytes are
    // enough for kVT5100, 8 are not. Even an undecoded reply counts as a frame and returns the
    // state to Idle.
    struct Case {
        int protocol;
        int model;
        size_t dataBytes;
        bool published;
    } const cases[] = {
        {kModbus03, kVT5100, 8, false},  {kModbus03, kVT5200, 8, false},
        {kModbus04, kVT5100, 10, false}, {kModbus03, kVT5100, 9, true},
        {kModbus04, kVT5200, 12, true},
    };
    for (const auto& c : cases) {
        Harness h(c.protocol, c.model);
        h.link.receiveState = ReceiveState::RequestSent;
        h.Feed(
            test::ModbusReply(1, static_cast<uint8_t>(c.protocol + 2), Bytes(c.dataBytes, 0x01)));
        EXPECT_EQ(h.link.frameCount, 1) << c.protocol << " N=" << c.dataBytes;
        EXPECT_EQ(h.events.published.size(), c.published ? 1u : 0u) << c.dataBytes;
        EXPECT_EQ(h.link.missCount, c.published ? 0 : 1) << c.dataBytes;
        EXPECT_EQ(h.link.missCountText, c.published ? "0" : "1") << c.dataBytes;
        EXPECT_EQ(h.link.receiveState, ReceiveState::Idle);
    }
}

TEST(ModbusReceiverTest, BytesBeforeTheAddressAreSkippedAndNotLogged) {
    Harness h(kModbus03);
    // The stray 0x03 is a function code without the address before it and must not start a frame.
    h.Feed(Concat({{0x00, 0xFF, 0x55, 0x03}, ModbusSample(7)}));
    EXPECT_EQ(h.events.published.size(), 1u);
    EXPECT_EQ(h.link.trafficLog.Text().rfind("Rx: 01 03 0c ", 0), 0u);
}

TEST(ModbusReceiverTest, WriteEchoAcknowledgesWithoutCountingAFrame) {
    Harness h(kModbus04);
    const Bytes echo = test::WithCrc({0x01, 0x06, 0x00, 0x11, 0x00, 0x05});
    h.Feed(echo);
    EXPECT_EQ(h.events.acknowledgements, 1);
    EXPECT_EQ(h.link.frameCount, 0);
    Bytes bad = echo;
    // Byte 7 is the second CRC byte of the 8-byte echo. The timer stops all the same, which makes
    // two stops in total.
    bad[7] ^= 0xFF;
    h.Feed(bad);  // dropped without counting
    EXPECT_EQ(h.events.acknowledgements, 1);
    EXPECT_EQ(h.link.missCount, 0);
    EXPECT_EQ(h.events.timerStops, 2);
}

TEST(ModbusReceiverTest, ExceptionReplyIsOneCompleteFrame) {
    Harness h(kModbus03);
    h.link.receiveState = ReceiveState::RequestSent;
    const Bytes exception = test::WithCrc({0x01, 0x83, 0x02});
    // An exception reply is 5 bytes long: address, function with 0x80 added, code and CRC. Were
    // more awaited, it would swallow the start of the reply behind it.
    h.Feed(Concat({exception, ModbusSample(250)}));
    EXPECT_EQ(h.events.timerStops, 2);
    EXPECT_EQ(h.link.missCount, 0);
    EXPECT_EQ(h.link.frameCount, 1);  // the data reply only
    EXPECT_EQ(h.events.published.size(), 1u);
    const std::string& log = h.link.trafficLog.Text();
    EXPECT_EQ(log.substr(0, log.find("\r\n") + 2), "Rx: 01 83 02 c0 f1 \r\n");
}

TEST(ModbusReceiverTest, EndlessHeaderIsDroppedBeforeOverrunningTheBuffer) {
    Harness h(kModbus03);
    // Longer than the buffer, so the machine must give the frame up on its own; the 0x55 bytes
    // left after that hold no address and are skipped.
    Bytes header(ReceiveLink::kBufferSize + 100, 0x55);  // never a function byte 3, 4 or 6
    header[0] = 0x01;
    h.Feed(header);
    EXPECT_LE(h.link.rxCount, ReceiveLink::kBufferSize);
    // The dropped frame's line is closed and the next reply is assembled normally.
    h.Feed(ModbusSample(1));
    EXPECT_EQ(h.events.published.size(), 1u);
    EXPECT_NE(h.link.trafficLog.Text().find("\r\nRx: 01 03 0c "), std::string::npos);
}

TEST(TazuReceiverTest, BcdFrameAndChecksumMiss) {
    Harness h(kTazu68);
    const Bytes frame =
        test::Tazu68Frame(1, 0x04, {0x00, 0x12, 0x34, 0x10, 0x98, 0x76, 0x00, 0x00, 0x00});
    h.Feed(frame);
    ASSERT_EQ(h.events.published.size(), 1u);
    // Three bytes hold a sign digit and five BCD digits, three of them after the point: 00 12 34
    // is 1.234 and 10 98 76 is -9.876.
    EXPECT_EQ(h.measurements.Texts()[0], "1.234000");
    EXPECT_EQ(h.measurements.Texts()[1], "-9.876000");
    Bytes bad = frame;
    bad.back() ^= 0x10;
    h.Feed(bad);
    EXPECT_EQ(h.link.missCount, 1);
    EXPECT_EQ(h.link.frameCount, 2);
    EXPECT_EQ(h.events.published.size(), 1u);
}

TEST(TazuReceiverTest, CommandReplies) {
    // An acknowledgement needs status 0 and either a correct sum or our own address. The sum adds
    // everything from L on, in hex 05 + 01 + 0B + 00 = 11.
    struct Case {
        Bytes reply;
        uint8_t busAddress;
        int acknowledged;
    } cases[] = {
        {{0x68, 0x05, 0x01, 0x0B, 0x00, 0x11}, 1, 1},  // correct sum, status 0
        {{0x68, 0x05, 0x01, 0x0B, 0x00, 0x99}, 1, 1},  // wrong sum, our address
        {{0x68, 0x05, 0x02, 0x0B, 0x00, 0x99}, 1, 0},  // wrong sum, other address
        {{0x68, 0x05, 0x01, 0x0B, 0x01, 0x12}, 1, 0},  // status 1
        {{0x68, 0x05, 0x02, 0x0B, 0x00, 0x12}, 1, 1},  // correct sum from any address
    };
    for (const auto& c : cases) {
        Harness h(kTazu68, 2, c.busAddress);
        h.Feed(c.reply);
        EXPECT_EQ(h.events.acknowledgements, c.acknowledged);
        EXPECT_EQ(h.events.timerStops, 1);
        EXPECT_EQ(h.link.frameCount, 0);
        EXPECT_EQ(h.link.receiveState, ReceiveState::Idle);
    }
}

TEST(TazuReceiverTest, LengthAbove60IsDroppedAfterTwoBytes) {
    Harness h(kTazu68);
    // 0x3D is 61, one above the limit; the 01 02 behind it are skipped like noise until the next
    // 0x68.
    h.Feed(Concat({{0x68, 0x3D, 0x01, 0x02}, TazuSample(5)}));
    EXPECT_EQ(h.link.trafficLog.Text().substr(0, 12), "Rx: 68 3d \r\n");
    EXPECT_EQ(h.events.published.size(), 1u);
}

TEST(TazuReceiverTest, HeaderByteInsideAFrameDoesNotRestartIt) {
    Harness h(kTazu68);
    h.Feed(TazuSample(0x68686868));
    ASSERT_EQ(h.events.published.size(), 1u);
    EXPECT_EQ(h.measurements.Texts()[0], "1751.672936");
}

TEST(TazuReceiverTest, UnknownLengthRepublishesThePreviousValues) {
    Harness h(kTazu68);
    h.Feed(TazuSample(1000000));
    // 16 data bytes + 4 give L = 20. The sum is right but the length has no known layout, so the
    // values before it are stored again and the write cursor moves to 2.
    h.Feed(test::Tazu68Frame(1, 0x18, Bytes(16, 0x00)));  // L = 20
    ASSERT_EQ(h.events.published.size(), 2u);
    EXPECT_EQ(h.events.published[0], h.events.published[1]);
    EXPECT_EQ(h.measurements.sampleStore.writeCursor(), 2);
}

// One stream through both machines in one chunk, byte by byte and in random chunks:
// the same log text, counters and records.
struct StreamResult {
    std::string log;
    int frames;
    // Takes missCount without narrowing, which the braces in FeedInChunks forbid.
    double misses;
    int acknowledgements;
    std::vector<std::string> published;
};

// The cuts are offsets into the stream in rising order, each below its size; what follows the last
// cut goes in as a final chunk. Empty cuts feed the stream whole.
StreamResult FeedInChunks(int protocol, const Bytes& stream, const std::vector<size_t>& cuts) {
    Harness h(protocol);
    size_t start = 0;
    for (size_t cut : cuts) {
        h.Feed(stream.data() + start, cut - start);
        start = cut;
    }
    h.Feed(stream.data() + start, stream.size() - start);
    return {h.link.trafficLog.Text(), h.link.frameCount, h.link.missCount,
            h.events.acknowledgements, h.events.published};
}

TEST(ChunkingTest, AnySplitGivesTheSameResult) {
    Bytes badModbus = ModbusSample(3);
    badModbus[4] ^= 0x40;
    Bytes badTazu = TazuSample(3);
    badTazu[6] ^= 0x40;
    const Bytes streams[2] = {
        Concat({{0x00, 0x22},
                ModbusSample(1),
                {0x99, 0x98},
                ModbusSample(-2),
                badModbus,
                test::WithCrc({0x01, 0x06, 0x00, 0x13, 0x00, 0x04}),
                ModbusSample(4)}),
        Concat({{0x00, 0x22},
                TazuSample(1),
                {0x99, 0x98},
                TazuSample(-2),
                badTazu,
                {0x68, 0x05, 0x01, 0x0C, 0x00, 0x12},
                TazuSample(4)}),
    };
    const int protocols[2] = {kModbus03, kTazu68};
    // The fixed seed yields the same cuts in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int p = 0; p < 2; ++p) {
        const Bytes& stream = streams[p];
        const StreamResult whole = FeedInChunks(protocols[p], stream, {});
        // Three good samples and the altered one make 4 frames and 1 miss; the echo or command
        // reply adds the acknowledgement but no frame.
        EXPECT_EQ(whole.frames, 4);
        EXPECT_EQ(whole.misses, 1);
        EXPECT_EQ(whole.acknowledgements, 1);
        EXPECT_EQ(whole.published.size(), 3u);

        std::vector<size_t> everyByte;
        for (size_t i = 1; i < stream.size(); ++i)
            everyByte.push_back(i);
        std::vector<std::vector<size_t>> splits = {everyByte};
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<size_t> cuts;
            for (size_t i = 1; i < stream.size(); ++i) {
                if (random() % 5 == 0)
                    cuts.push_back(i);
            }
            splits.push_back(cuts);
        }
        for (const auto& cuts : splits) {
            const StreamResult split = FeedInChunks(protocols[p], stream, cuts);
            EXPECT_EQ(split.log, whole.log);
            EXPECT_EQ(split.frames, whole.frames);
            EXPECT_EQ(split.misses, whole.misses);
            EXPECT_EQ(split.acknowledgements, whole.acknowledgements);
            EXPECT_EQ(split.published, whole.published);
        }
    }
}

}  // namespace
}  // namespace velmora
