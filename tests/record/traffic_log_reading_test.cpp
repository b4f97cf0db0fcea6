// A traffic log opened for study goes through the window's receive machines, as
// `velmora-cli decode` replays it; its rows are spaced by the rate the caller assumes.
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "protocol/sensor_types.h"
#include "record/recording_reader.h"
#include "record_test_support.h"
#include "tests/protocol/frames.h"

namespace velmora {
namespace {

using test::Bytes;
using test::TempFolder;

// Each byte becomes two lowercase digits and a space, so a 0x0a gives "0a " and every line built
// from this ends in a space.
std::string Hex(const Bytes& bytes) {
    std::string text;
    // Two digits, the space and the terminating null fill the four characters exactly.
    char hex[4];
    for (const uint8_t byte : bytes) {
        std::snprintf(hex, sizeof hex, "%02x ", byte);
        text += hex;
    }
    return text;
}

// A "VT5300" Modbus03 reply with three 32-bit accelerations in mg: 10k, -10k, 250.
Bytes Reply(int k) {
    // For k = 7 this packs 70, -70 and 250 mg, so a correct decode gives 0.07, -0.07 and 0.25 g.
    // The negative value makes a lost sign show up.
    Bytes data;
    test::PutInt32(data, 10 * k);
    test::PutInt32(data, -10 * k);
    test::PutInt32(data, 250);
    return test::ModbusReply(1, 3, data);
}

struct TrafficLog {
    std::string text;
    std::vector<int> published;  // k of every reply that decodes
    // Counted from 1; it stays 0 until the line that is not hex has been added.
    std::uint64_t badLine = 0;
};

// As the traffic box shows it: each request, then its reply; one reply split over two
// lines, one with a bad CRC, and one line that is not hex.
TrafficLog MakeLog(bool markers) {
    TrafficLog log;
    std::uint64_t line = 0;
    // The count goes up after the text is appended, so right after a call `line` is the number of
    // the line just written.
    const auto add = [&](const std::string& text) {
        log.text += text + "\r\n";
        ++line;
    };
    for (int k = 0; k < 50; ++k) {
        if (markers) {
            add("Tx: 01 03 00 00 00 18 45 c0 ");
        }
        Bytes reply = Reply(k);
        const std::string rx = markers ? "Rx: " : "";
        // Neither part is a whole frame: the first five bytes have to be kept until the next line
        // brings the rest. The reply still counts as published.
        if (k == 10) {
            add(rx + Hex(Bytes(reply.begin(), reply.begin() + 5)));
            add(rx + Hex(Bytes(reply.begin() + 5, reply.end())));
        } else {
            if (k == 20) {
                // One flipped bit in the last CRC byte leaves the length right, so only the
                // checksum can reject this reply.
                reply.back() ^= 0x01;
            }
            add(rx + Hex(reply));
        }
        if (k != 20) {
            log.published.push_back(k);
        }
        if (k == 30) {
            add(rx + "01 zz");
            log.badLine = line;
        }
    }
    return log;
}

TEST(TrafficLogReadingTest, ReadThroughTheReceiveMachinesAtTheAssumedRate) {
    TempFolder folder;
    for (const bool markers : {true, false}) {
        for (const bool unitIsG : {true, false}) {
            const TrafficLog log = MakeLog(markers);
            const std::string path = folder / "traffic.txt";
            test::WriteFile(path, log.text);
            RecordingReadOptions options;
            options.trafficLog = TrafficLogDecoding{kModbus03, kVT5300, 1, unitIsG, 50};
            const RecordingReadResult result = ReadRecording({path}, options);
            ASSERT_TRUE(result.Done()) << result.message;
            const Recording& r = result.recording;
            EXPECT_TRUE(r.fromTrafficLog);
            ASSERT_EQ(r.Rows(), log.published.size());
            // The replies carry mg; with `unitIsG` false the reader must scale g to m/s², so k = 7
            // is expected as 0.6867 on X.
            const double unit = unitIsG ? 1.0 : 9.81;
            for (std::size_t i = 0; i < r.Rows(); ++i) {
                // Reply 20 gives no row, so rows 0 to 19 hold k = i and later rows hold k = i + 1.
                const double k = log.published[i];
                EXPECT_NEAR(r.values[kAccX][i], 0.01 * k * unit, 5e-7) << i;
                EXPECT_NEAR(r.values[kAccY][i], -0.01 * k * unit, 5e-7) << i;
                EXPECT_NEAR(r.values[kAccZ][i], 0.25 * unit, 5e-7) << i;
                // Time follows the row index, not the reply index: row 20 holds k = 21 but stands
                // at 0.4 s, so a rejected reply leaves no gap.
                EXPECT_DOUBLE_EQ(r.seconds[i], static_cast<double>(i) / 50) << i;
                EXPECT_EQ(r.outputRateHz[i], 50.0f);
            }
            EXPECT_TRUE(r.stampMs.empty());
            ASSERT_EQ(r.units.size(), 1u);
            EXPECT_EQ(r.units[0].unitIsG, unitIsG);
            // The split reply counts as one frame and the rejected one is included; requests and
            // the line that is not hex add nothing.
            EXPECT_EQ(r.traffic.frames, 50);
            EXPECT_EQ(r.traffic.published, 49);
            EXPECT_EQ(r.traffic.miscount, 1);
            // The bad CRC is counted under `traffic` only; its line was readable hex and must not
            // appear here.
            ASSERT_EQ(r.badLineCount, 1u);
            EXPECT_EQ(r.badLines[0].line, log.badLine);
            const std::vector<std::string> notes = ReadingNotes(r);
            ASSERT_EQ(notes.size(), 2u);
            EXPECT_EQ(notes[0], "1 row could not be read: line " + std::to_string(log.badLine) +
                                    " (not hex: 'zz')");
            EXPECT_EQ(notes[1],
                      "1 of 50 frames were rejected (a bad checksum, or too short to "
                      "decode)");
        }
    }
}

// A log saved without a line feed at its end: its last line is read, as decode reads it.
TEST(TrafficLogReadingTest, TheLastLineNeedsNoLineFeed) {
    TempFolder folder;
    const std::string path = folder / "bytes.txt";
    // A bare line feed separates the lines here, where the other log uses CR LF.
    test::WriteFile(path, Hex(Reply(3)) + "\n" + Hex(Reply(4)));
    RecordingReadOptions options;
    options.trafficLog = TrafficLogDecoding{kModbus03, kVT5300, 1, true, 10};
    const RecordingReadResult result = ReadRecording({path}, options);
    ASSERT_TRUE(result.Done()) << result.message;
    ASSERT_EQ(result.recording.Rows(), 2u);
    EXPECT_DOUBLE_EQ(result.recording.values[kAccX][1], 0.04);
    EXPECT_EQ(result.recording.parts[0].lines, 2u);
    EXPECT_FALSE(result.recording.parts[0].incompleteLastLine);
    EXPECT_TRUE(ReadingNotes(result.recording).empty());
}

TEST(TrafficLogReadingTest, ATrafficLogNeedsItsDecoding) {
    TempFolder folder;
    const std::string path = folder / "traffic.txt";
    test::WriteFile(path, MakeLog(true).text);
    // Without a decoding the reader must recognise the log and ask, not fall back on a default
    // protocol.
    const RecordingReadResult asked = ReadRecording({path});
    EXPECT_EQ(asked.outcome, ReadOutcome::NeedsDecoding);
    EXPECT_NE(asked.message.find("is a traffic log: its protocol, model and address are needed"),
              std::string::npos)
        << asked.message;
    struct Case {
        TrafficLogDecoding decoding;
        const char* message;
    } cases[] = {
        {{kModbus03, kVT5300, 1, true, 0}, "the assumed output rate must be above 0 Hz"},
        {{kModbus03, kVT5300, 1, true, std::nan("")}, "the assumed output rate"},
        {{7, kVT5300, 1, true, 50}, "unknown protocol"},
        {{kModbus03, -1, 1, true, 50}, "unknown model"},
    };
    for (const Case& c : cases) {
        RecordingReadOptions options;
        options.trafficLog = c.decoding;
        const RecordingReadResult result = ReadRecording({path}, options);
        EXPECT_EQ(result.outcome, ReadOutcome::BadRequest) << c.message;
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
    }
}

}  // namespace
}  // namespace velmora
