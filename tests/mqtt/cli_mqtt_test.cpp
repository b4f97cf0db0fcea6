// velmora-cli record --mqtt against a real broker: every recorded row arrives once, alone or
// in a batch, the summaries per second carry the condition, and a broker that cannot be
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

// The rows published on measurement topics, each message alone or a batch of them.
std::vector<nlohmann::json> PublishedRows(const test::Subscriber& subscriber) {
    std::vector<nlohmann::json> rows;
    for (const test::Received& message : subscriber.Messages()) {
        if (message.topic.size() > 12 &&
            message.topic.compare(message.topic.size() - 12, 12, "/measurement") == 0) {
            const auto payload = nlohmann::json::parse(message.payload);
            if (payload.is_array()) {
                rows.insert(rows.end(), payload.begin(), payload.end());
            } else {
                rows.push_back(payload);
            }
        }
    }
    return rows;
}

class RecordMqttRowsTest : public testing::TestWithParam<Args> {};

// A message per row, or batches: every recorded row arrives once, the last batch too.
TEST_P(RecordMqttRowsTest, EveryRowRecordedIsPublishedOnce) {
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
        Cat({VELMORA_CLI, "record", "--port", sim.link(), "--protocol", "Modbus03", "--model",
             "VT5300", "--out", out.File("data"), "--duration", "3", "--mqtt", broker.Url("plant")},
            GetParam()),
        milliseconds{30000});
    ASSERT_EQ(record.exitCode, 0) << record.err;
    const size_t rows = RowsInFolder(out.File("data"));
    ASSERT_GT(rows, 300u);
    ASSERT_TRUE(
        WaitFor([&] { return PublishedRows(subscriber).size() >= rows; }, milliseconds{10000}))
        << PublishedRows(subscriber).size() << " of " << rows;
    std::set<std::uint64_t> seqs;
    const std::vector<nlohmann::json> published = PublishedRows(subscriber);
    for (const nlohmann::json& row : published) {
        EXPECT_EQ(row["kind"], "row");
        EXPECT_EQ(row["sensor"]["port"], sim.link());
        seqs.insert(row["seq"].get<std::uint64_t>());
    }
    EXPECT_EQ(published.size(), rows);
    EXPECT_EQ(seqs.size(), rows);  // each once
}

INSTANTIATE_TEST_SUITE_P(Messages, RecordMqttRowsTest,
                         testing::Values(Args{}, Args{"--mqtt-batch", "50"}),
                         [](const testing::TestParamInfo<Args>& info) {
                             return info.param.empty() ? "OnePerRow" : "Batches";
                         });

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
