// velmora-cli record --mqtt against a real broker: every recorded row arrives as one
// message, the summaries per second carry the condition, and a broker that cannot be
// reached at start ends the run with exit code 6 before anything is recorded.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "broker_fixture.h"
#include "sim/sim_process.h"

namespace velmora::simtest {
namespace {

size_t RowsInFolder(const std::string& folder) {
    size_t rows = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::string line;
        while (std::getline(file, line)) {
            rows += StartsWith(line, "xAcc") ? 0 : 1;
        }
    }
    return rows;
}

bool WaitFor(const std::function<bool()>& done, milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds{20});
    }
    return true;
}

TEST(RecordMqttTest, EveryRowRecordedIsPublishedOnce) {
    test::Broker broker;
    std::string why;
    ASSERT_TRUE(broker.Start(&why)) << why;
    test::Subscriber subscriber(broker.Port(), "plant/#");
    ASSERT_TRUE(subscriber.Connect(&why)) << why;
    SimProcess sim(
        {"--protocol", "Modbus03", "--model", "VT5300", "--mode", "auto", "--rate", "200"});
    ASSERT_TRUE(sim.started());
    TempDir out;
    const RunResult record = RunProgram(
        {VELMORA_CLI, "record", "--port", sim.link(), "--protocol", "Modbus03", "--model", "VT5300",
         "--out", out.File("data"), "--duration", "3", "--mqtt", broker.Url("plant")},
        milliseconds{30000});
    ASSERT_EQ(record.exitCode, 0) << record.err;
    const size_t rows = RowsInFolder(out.File("data"));
    ASSERT_GT(rows, 300u);
    ASSERT_TRUE(WaitFor([&] { return subscriber.Count() >= rows + 1; }, milliseconds{10000}))
        << subscriber.Count() << " of " << rows;
    std::set<std::uint64_t> seqs;
    size_t measurements = 0;
    for (const test::Received& message : subscriber.Messages()) {
        if (message.topic.size() > 12 &&
            message.topic.compare(message.topic.size() - 12, 12, "/measurement") == 0) {
            const auto payload = nlohmann::json::parse(message.payload);
            EXPECT_EQ(payload["kind"], "row");
            EXPECT_EQ(payload["sensor"]["port"], sim.link());
            seqs.insert(payload["seq"].get<std::uint64_t>());
            ++measurements;
        }
    }
    EXPECT_EQ(measurements, rows);
    EXPECT_EQ(seqs.size(), rows);  // each once
}

TEST(RecordMqttTest, SummariesPerSecondCarryTheCondition) {
    test::Broker broker;
    std::string why;
    ASSERT_TRUE(broker.Start(&why)) << why;
    test::Subscriber subscriber(broker.Port(), "plant/#");
    ASSERT_TRUE(subscriber.Connect(&why)) << why;
    // 0.1 g at 50 Hz sampled at 1000 Hz: 2.207 mm/s RMS, zone B for group 2 rigid. The
    // sensor sends its own RMS velocity as well.
    SimProcess sim({"--protocol", "Modbus03", "--model", "VT5300", "--mode", "auto", "--rate",
                    "1000", "--signal", "x=50:0.1"});
    ASSERT_TRUE(sim.started());
    TempDir out;
    const RunResult record =
        RunProgram({VELMORA_CLI, "record", "--port", sim.link(), "--protocol", "Modbus03",
                    "--model", "VT5300", "--out", out.File("data"), "--duration", "5", "--mqtt",
                    broker.Url("plant"), "--mqtt-every", "second"},
                   milliseconds{30000});
    ASSERT_EQ(record.exitCode, 0) << record.err;
    ASSERT_TRUE(WaitFor([&] { return subscriber.Count() >= 4; }, milliseconds{10000}));
    bool judged = false;
    for (const test::Received& message : subscriber.Messages()) {
        if (message.topic.find("/measurement") == std::string::npos) {
            continue;  // the gateway's status
        }
        const auto payload = nlohmann::json::parse(message.payload);
        if (payload["kind"] == "second" && !payload["condition"]["velocityRms"]["x"].is_null()) {
            EXPECT_NEAR(payload["condition"]["velocityRms"]["x"].get<double>(), 2.207, 0.05)
                << message.payload;
            EXPECT_EQ(payload["condition"]["zone"]["x"], "B") << message.payload;
            judged = true;
        }
    }
    EXPECT_TRUE(judged);
}

TEST(RecordMqttTest, UnreachableBrokerEndsWithSixBeforeRecording) {
    const int port = test::FreeLoopbackPort();  // nobody listens there
    SimProcess sim({"--protocol", "Modbus03", "--model", "VT5300"});
    ASSERT_TRUE(sim.started());
    TempDir out;
    const RunResult record =
        RunProgram({VELMORA_CLI, "record", "--port", sim.link(), "--protocol", "Modbus03",
                    "--model", "VT5300", "--out", out.File("data"), "--mqtt",
                    "mqtt://127.0.0.1:" + std::to_string(port) + "/plant"},
                   milliseconds{30000});
    EXPECT_EQ(record.exitCode, 6) << record.err;
    EXPECT_FALSE(std::filesystem::exists(out.File("data")));
}

}  // namespace
}  // namespace velmora::simtest
