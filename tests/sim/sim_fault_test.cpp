// Faults on command: every altered frame is one miss for the core, dropped frames and
// garbage cost nothing else, whatever pieces the frames arrive in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/sensor_types.h"
#include "sensor_client.h"
#include "sim_process.h"

namespace velmora::simtest {
namespace {

const std::vector<std::string> kFaults{"--bad-checksum", "0.15", "--drop",   "0.15",
                                       "--garbage",      "0.3",  "--chunks", "random"};

struct Counts {
    size_t good, altered, dropped, garbage;
};

Counts CountFaults(const std::vector<std::string>& lines) {
    return {CountLines(lines, "tx "), CountLines(lines, "tx-bad-checksum "),
            CountLines(lines, "drop "), CountLines(lines, "garbage ")};
}

void ExpectCoreSawExactly(const SensorClient& client, const Counts& counts) {
    EXPECT_GT(counts.altered, 0u);
    EXPECT_GT(counts.garbage, 0u);
    EXPECT_EQ(client.receiver.link.missCount, static_cast<double>(counts.altered));
    EXPECT_EQ(client.receiver.link.missCountText, std::to_string(counts.altered));
    EXPECT_EQ(static_cast<size_t>(client.FrameCount()), counts.good + counts.altered);
    EXPECT_EQ(client.receiver.events.published.size(), counts.good);
}

std::vector<std::string> WithFaults(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), kFaults.begin(), kFaults.end());
    return arguments;
}

TEST(SimFaultTest, AnswerOutputMissesAreTheAlteredReplies) {
    SimProcess faulty(WithFaults({"--protocol", "Modbus03", "--model", "VT5300", "--seed", "7"}));
    ASSERT_TRUE(faulty.started());
    SensorClient client(kModbus03, kVT5300, 1);
    ASSERT_TRUE(client.Open(faulty.link()));
    constexpr size_t kRequests = 40;
    for (size_t i = 0; i < kRequests; ++i) {
        client.Poll(milliseconds{150});  // a dropped reply just times out
    }
    // Every request has had its answer, sent or dropped.
    ASSERT_TRUE(faulty.WaitForLog([](const std::vector<std::string>& lines) {
        const Counts counts = CountFaults(lines);
        return counts.good + counts.altered + counts.dropped == kRequests;
    }));
    client.Drain(milliseconds{200});
    const Counts counts = CountFaults(faulty.LogLines());
    EXPECT_GT(counts.dropped, 0u);
    ExpectCoreSawExactly(client, counts);
}

TEST(SimFaultTest, AutoOutputMissesAreTheAlteredFrames) {
    SimProcess sim(WithFaults({"--protocol", "Tazu_68", "--model", "VT5400", "--mode", "auto",
                               "--rate", "200", "--seed", "3"}));
    ASSERT_TRUE(sim.started());
    SensorClient client(kTazu68, kVT5400, 1);
    ASSERT_TRUE(client.Open(sim.link()));
    ASSERT_TRUE(client.ReadUntil([&] { return client.FrameCount() >= 100; }, milliseconds{10000}));
    // Another baud rate silences the sensor; what it sent before is still read.
    ASSERT_TRUE(client.SetLine(19200, 'N'));
    ASSERT_TRUE(
        sim.WaitForLine([](const std::string& line) { return StartsWith(line, "line 19200"); }));
    client.Drain(milliseconds{200});
    ExpectCoreSawExactly(client, CountFaults(sim.LogLines()));
}

}  // namespace
}  // namespace velmora::simtest
