// The publisher against a real mosquitto broker started by each test on a free loopback
// port, with libmosquitto subscribers.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "broker_fixture.h"
#include "record/mqtt_publisher.h"
#include "record/mqtt_sensor_channel.h"
#include "record/mqtt_topics.h"

extern char** environ;

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::Broker;
using test::Received;
using test::Subscriber;
using test::WaitUntil;

MqttOptions OptionsFor(const std::string& url, const std::string& name = "gw-test") {
    MqttOptions options;
    std::string error;
    EXPECT_TRUE(ParseMqttUrl(url, options.endpoint, error)) << error;
    options.hostLevel = name;
    options.clientId = "pub-" + name;
    options.connectTimeout = 2s;
    options.reconnectFirst = 200ms;
    options.reconnectLongest = 1s;
    return options;
}

SensorDescription Sensor() {
    SensorDescription sensor;
    sensor.port = "/dev/ttyUSB0";
    sensor.address = 12;
    sensor.model = kVT5300;
    return sensor;
}

// Collects a publisher's notices (they come from its thread).
class Notices {
  public:
    MqttPublisher::NoticeHandler Handler() {
        return [this](const MqttNotice& notice) {
            std::lock_guard<std::mutex> lock(mutex_);
            notices_.push_back(notice);
        };
    }
    std::vector<MqttNotice> All() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return notices_;
    }
    int Count(MqttNotice::Kind kind) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(
            std::count_if(notices_.begin(), notices_.end(),
                          [kind](const MqttNotice& n) { return n.kind == kind; }));
    }
    std::string Text() const {
        std::string text;
        for (const MqttNotice& notice : All()) {
            text += notice.text + "\n";
        }
        return text;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<MqttNotice> notices_;
};

// The "seq" of every message on `topic`, in arrival order.
std::vector<std::uint64_t> Sequence(const std::vector<Received>& messages,
                                    const std::string& topic) {
    std::vector<std::uint64_t> seqs;
    for (const Received& message : messages) {
        if (message.topic == topic) {
            seqs.push_back(nlohmann::json::parse(message.payload).at("seq").get<std::uint64_t>());
        }
    }
    return seqs;
}

// A broker of the test's own and a subscriber to every measurement topic under "test".
class MqttMeasurementsTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(broker.Start(&why)) << why;
        subscriber = std::make_unique<Subscriber>(broker.Port(), "test/+/+/measurement");
        ASSERT_TRUE(subscriber->Connect(&why)) << why;
    }

    Broker broker;
    std::unique_ptr<Subscriber> subscriber;
};

TEST_F(MqttMeasurementsTest, EveryRowArrivesOnceAndInOrder) {
    Notices notices;
    MqttPublisher publisher(OptionsFor(broker.Url()), notices.Handler());
    const MqttStartResult start = publisher.Start();
    ASSERT_TRUE(start.Ok()) << start.message;
    MqttSensorChannel channel(publisher, Sensor(), MqttContent{});
    EXPECT_EQ(channel.Topic(), "test/gw-test/ttyUSB0-a12/measurement");

    constexpr int kRows = 5000;
    MeasurementRecord record;
    const auto begin = std::chrono::system_clock::now();
    for (int n = 1; n <= kRows; ++n) {
        record.acc[kAxisX] = n * 0.001;
        channel.AddRow(record, begin + std::chrono::milliseconds(n));
    }
    ASSERT_TRUE(WaitUntil([&] { return subscriber->Count() >= kRows; }, 20s))
        << subscriber->Count() << " of " << kRows;
    EXPECT_EQ(publisher.Stop(), 0u);
    std::this_thread::sleep_for(200ms);  // a duplicate would show now

    const std::vector<Received> messages = subscriber->Messages();
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kRows));
    for (int n = 1; n <= kRows; ++n) {
        const Received& message = messages[n - 1];
        ASSERT_EQ(message.topic, channel.Topic());
        const auto payload = nlohmann::json::parse(message.payload);
        ASSERT_EQ(payload["seq"], n);
        ASSERT_NEAR(payload["acceleration"]["x"].get<double>(), n * 0.001, 1e-9);
    }
    const MqttCounters counters = publisher.Counters();
    EXPECT_EQ(counters.delivered, static_cast<std::uint64_t>(kRows));
    EXPECT_EQ(counters.dropped, 0u);
    EXPECT_EQ(counters.outages, 0u);
    EXPECT_TRUE(notices.All().empty()) << notices.Text();
}

// Batches: full ones as they fill, the one begun at the end of a second and at the end; the
// rows inside are the very objects a message per row would carry, each once and in order.
TEST_F(MqttMeasurementsTest, BatchesCarryEveryRowOnceAndInOrder) {
    MqttPublisher publisher(OptionsFor(broker.Url()));
    ASSERT_TRUE(publisher.Start().Ok());
    MqttSensorChannel channel(publisher, Sensor(), MqttContent{MqttEvery::Row, 7});
    PayloadWriter alone(Sensor());
    std::vector<nlohmann::json> expected;
    MeasurementRecord record;
    const auto begin = std::chrono::system_clock::now();
    auto add = [&](int rows) {
        for (int row = 0; row < rows; ++row) {
            const int seq = static_cast<int>(expected.size()) + 1;
            record.acc[kAxisY] = seq * 0.01;
            const auto when = begin + std::chrono::milliseconds(seq);
            expected.push_back(nlohmann::json::parse(alone.Row(seq, record, when)));
            channel.AddRow(record, when);
        }
    };
    add(100);  // 14 full batches, 2 rows wait
    channel.EndSecond();
    add(3);
    channel.Flush();
    channel.Flush();  // nothing more
    ASSERT_TRUE(WaitUntil([&] { return subscriber->Count() >= 16; }, 20s)) << subscriber->Count();
    EXPECT_EQ(publisher.Stop(), 0u);

    std::vector<std::size_t> sizes;
    std::vector<nlohmann::json> rows;
    for (const Received& message : subscriber->Messages()) {
        const auto batch = nlohmann::json::parse(message.payload);
        ASSERT_TRUE(batch.is_array()) << message.payload;
        sizes.push_back(batch.size());
        rows.insert(rows.end(), batch.begin(), batch.end());
    }
    std::vector<std::size_t> expectedSizes(14, 7);
    expectedSizes.push_back(2);
    expectedSizes.push_back(3);
    EXPECT_EQ(sizes, expectedSizes);
    EXPECT_EQ(rows, expected);
}

TEST_F(MqttMeasurementsTest, SummariesGoOutOncePerSecondWithRows) {
    MqttPublisher publisher(OptionsFor(broker.Url()));
    ASSERT_TRUE(publisher.Start().Ok());
    MqttSensorChannel channel(publisher, Sensor(), MqttContent{MqttEvery::Second});
    MeasurementRecord record;
    const auto begin = std::chrono::system_clock::now();
    for (int second = 0; second < 3; ++second) {
        for (int row = 0; row < 100; ++row) {
            record.acc[kAxisZ] = second + row * 0.01;
            channel.AddRow(record, begin + std::chrono::milliseconds(second * 1000 + row * 10));
        }
        SecondCondition condition;
        condition.axes[kAxisZ].zone = "ABC"[second];
        channel.EndSecond(condition);
    }
    channel.EndSecond();  // no rows since: nothing
    ASSERT_TRUE(WaitUntil([&] { return subscriber->Count() >= 3; }, 10s));
    publisher.Stop();
    const std::vector<Received> messages = subscriber->Messages();
    ASSERT_EQ(messages.size(), 3u);
    for (int second = 0; second < 3; ++second) {
        const auto payload = nlohmann::json::parse(messages[second].payload);
        EXPECT_EQ(payload["kind"], "second");
        EXPECT_EQ(payload["seq"], second + 1);
        EXPECT_EQ(payload["rows"], 100);
        EXPECT_NEAR(payload["acceleration"]["z"].get<double>(), second + 0.99, 1e-9);
        EXPECT_EQ(payload["condition"]["zone"]["z"], std::string(1, "ABC"[second]));
    }
}

// The broker is stopped for 10 s and started again with its sessions. One publisher has
// the default queue: every message arrives (some perhaps twice: those whose acknowledgement
// the stop cut off). The other's queue is smaller than the outage: the oldest go, and the
// count says exactly how many.
TEST(MqttBroker, AnOutageLosesNothingWithinTheQueueAndDropsTheOldestPastIt) {
    Broker broker("", true);
    std::string why;
    ASSERT_TRUE(broker.Start(&why)) << why;
    Subscriber subscriber(broker.Port(), "test/#", false, "velmora-test-durable");
    ASSERT_TRUE(subscriber.Connect(&why)) << why;

    Notices bigNotices;
    Notices smallNotices;
    MqttOptions smallOptions = OptionsFor(broker.Url(), "gw-small");
    smallOptions.queueLimit = 300;
    MqttPublisher big(OptionsFor(broker.Url(), "gw-big"), bigNotices.Handler());
    MqttPublisher small(smallOptions, smallNotices.Handler());
    ASSERT_TRUE(big.Start().Ok());
    ASSERT_TRUE(small.Start().Ok());
    MqttSensorChannel bigChannel(big, Sensor(), MqttContent{});
    MqttSensorChannel smallChannel(small, Sensor(), MqttContent{});

    // 200 rows per second each, on a fixed schedule.
    MeasurementRecord record;
    auto next = Clock::now();
    auto publishFor = [&](std::chrono::milliseconds span, bool toSmall) {
        const auto end = Clock::now() + span;
        while (Clock::now() < end) {
            bigChannel.AddRow(record, std::chrono::system_clock::now());
            if (toSmall) {
                smallChannel.AddRow(record, std::chrono::system_clock::now());
            }
            next += 5ms;
            std::this_thread::sleep_until(next);
        }
    };
    publishFor(1000ms, true);
    // Nothing of the small publisher is in flight when the broker goes, so every message of
    // it that the broker never had is one it kept or dropped.
    ASSERT_TRUE(WaitUntil([&] { return small.Counters().queued == 0; }, 5s));
    const std::uint64_t smallBefore = smallChannel.Published();
    // A burst for the default queue, so that the stop certainly finds messages in flight.
    for (int n = 0; n < 2000; ++n) {
        bigChannel.AddRow(record, std::chrono::system_clock::now());
    }
    broker.Stop();
    publishFor(10000ms, true);
    ASSERT_TRUE(broker.Start(&why)) << why;
    publishFor(1000ms, true);

    const std::uint64_t bigCount = bigChannel.Published();
    const std::uint64_t smallCount = smallChannel.Published();
    const std::string bigTopic = bigChannel.Topic();
    const std::string smallTopic = smallChannel.Topic();
    auto distinct = [&](const std::string& topic) {
        const auto seqs = Sequence(subscriber.Messages(), topic);
        return std::set<std::uint64_t>(seqs.begin(), seqs.end()).size();
    };
    const bool settled = WaitUntil(
        [&] {
            return distinct(bigTopic) == bigCount &&
                   distinct(smallTopic) == smallCount - small.Counters().dropped;
        },
        15s);
    big.Stop();
    small.Stop();
    ASSERT_TRUE(settled) << "big " << distinct(bigTopic) << "/" << bigCount << ", small "
                         << distinct(smallTopic) << "/" << smallCount << " with "
                         << small.Counters().dropped << " dropped\n"
                         << bigNotices.Text() << smallNotices.Text();

    // The default queue: everything, first arrivals in order, said once each way.
    const std::vector<std::uint64_t> bigSeqs = Sequence(subscriber.Messages(), bigTopic);
    std::set<std::uint64_t> seen;
    std::uint64_t lastNew = 0;
    for (const std::uint64_t seq : bigSeqs) {
        if (seen.insert(seq).second) {
            EXPECT_GT(seq, lastNew) << "out of order";
            lastNew = seq;
        }
    }
    EXPECT_EQ(seen.size(), bigCount);
    EXPECT_EQ(*seen.rbegin(), bigCount);
    const auto duplicates = bigSeqs.size() - seen.size();
    RecordProperty("outage_duplicates", static_cast<int>(duplicates));
    std::printf("outage: %zu duplicates of %llu, %llu of %llu dropped from the small queue\n",
                duplicates, static_cast<unsigned long long>(bigCount),
                static_cast<unsigned long long>(small.Counters().dropped),
                static_cast<unsigned long long>(smallCount));
    EXPECT_EQ(big.Counters().dropped, 0u);
    EXPECT_EQ(big.Counters().outages, 1u);
    EXPECT_EQ(bigNotices.Count(MqttNotice::Kind::BrokerGone), 1) << bigNotices.Text();
    EXPECT_EQ(bigNotices.Count(MqttNotice::Kind::BrokerBack), 1) << bigNotices.Text();
    EXPECT_EQ(bigNotices.Count(MqttNotice::Kind::QueueFull), 0) << bigNotices.Text();

    // The small queue: exactly the dropped ones are missing, the oldest of the outage first.
    const std::vector<std::uint64_t> smallSeqs = Sequence(subscriber.Messages(), smallTopic);
    const std::set<std::uint64_t> smallSeen(smallSeqs.begin(), smallSeqs.end());
    EXPECT_EQ(smallSeqs.size(), smallSeen.size()) << "a message of the small queue came twice";
    std::vector<std::uint64_t> missing;
    for (std::uint64_t seq = 1; seq <= smallCount; ++seq) {
        if (smallSeen.count(seq) == 0) {
            missing.push_back(seq);
        }
    }
    const std::uint64_t dropped = small.Counters().dropped;
    EXPECT_GT(dropped, 1000u);  // about 1700 of 2000 in the outage
    ASSERT_EQ(missing.size(), dropped);
    EXPECT_EQ(missing.front(), smallBefore + 1);
    EXPECT_EQ(*smallSeen.rbegin(), smallCount);
    EXPECT_EQ(smallNotices.Count(MqttNotice::Kind::QueueFull), 1) << smallNotices.Text();
    EXPECT_NE(smallNotices.Text().find(std::to_string(dropped) + " messages dropped"),
              std::string::npos)
        << smallNotices.Text();
}

struct StartCase {
    std::string name;
    MqttOptions options;
    MqttFailure failure;
    std::string says;
};

// Starts each case and checks its class, its message and that it ends quickly.
void ExpectStarts(const std::vector<StartCase>& cases, std::chrono::milliseconds quickly,
                  const std::string& secret = "") {
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        MqttPublisher publisher(c.options);
        const auto begin = Clock::now();
        const MqttStartResult result = publisher.Start();
        const auto took = Clock::now() - begin;
        EXPECT_EQ(result.failure, c.failure)
            << FailureName(result.failure) << ": " << result.message;
        EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
        EXPECT_LT(took, quickly);
        if (!secret.empty()) {
            EXPECT_EQ(result.message.find(secret), std::string::npos) << result.message;
        }
    }
}

TEST(MqttBroker, AWrongPasswordIsRefused) {
    test::TempFolder folder;
    const std::string passwords = folder / "passwords";
    ASSERT_TRUE(test::RunCommand({"mosquitto_passwd", "-b", "-c", passwords, "gw", "right-pw"}));
    Broker broker("allow_anonymous false\npassword_file " + passwords + "\n");
    std::string why;
    ASSERT_TRUE(broker.Start(&why)) << why;
    auto with = [&](const std::string& user, const std::string& password) {
        MqttOptions options = OptionsFor(broker.Url());
        options.credentials = {user, password};
        return options;
    };
    ExpectStarts({{"wrong password", with("gw", "wrong-pw-42"), MqttFailure::Refused,
                   "refused the connection: not authorised"},
                  {"no credentials", with("", ""), MqttFailure::Refused, "refused the connection"},
                  {"right password", with("gw", "right-pw"), MqttFailure::None, "connected"}},
                 3s, "wrong-pw-42");
}

TEST(MqttBroker, AnUntrustedCertificateIsATlsFailure) {
    test::TempFolder folder;
    std::string why;
    ASSERT_TRUE(test::MakeCertificates(folder.path(), "good", "DNS:localhost,IP:127.0.0.1", &why))
        << why;
    ASSERT_TRUE(test::MakeCertificates(folder.path(), "other", "DNS:elsewhere.example", &why))
        << why;
    const std::string base = folder.path() + "/";
    Broker broker("certfile " + base + "good-server.crt\nkeyfile " + base + "good-server.key\n");
    Broker misnamed("certfile " + base + "other-server.crt\nkeyfile " + base +
                    "other-server.key\n");
    ASSERT_TRUE(broker.Start(&why)) << why;
    ASSERT_TRUE(misnamed.Start(&why)) << why;
    auto tls = [&](const Broker& target, const std::string& ca) {
        MqttOptions options =
            OptionsFor("mqtts://127.0.0.1:" + std::to_string(target.Port()) + "/test");
        options.caFile = ca;
        return options;
    };
    ExpectStarts({{"another CA", tls(broker, base + "other-ca.crt"), MqttFailure::Tls,
                   "TLS with the broker at 127.0.0.1:" + std::to_string(broker.Port()) +
                       " failed: certificate verify failed"},
                  {"another host name", tls(misnamed, base + "other-ca.crt"), MqttFailure::Tls,
                   "not for this host name"},
                  {"plain MQTT to a TLS port", OptionsFor(broker.Url()), MqttFailure::NotAnswering,
                   "use mqtts://"}},
                 3s);

    // The right CA: connected, and a message goes through.
    MqttPublisher publisher(tls(broker, base + "good-ca.crt"));
    const MqttStartResult result = publisher.Start();
    ASSERT_TRUE(result.Ok()) << result.message;
    MqttSensorChannel channel(publisher, Sensor(), MqttContent{});
    channel.AddRow(MeasurementRecord{}, std::chrono::system_clock::now());
    EXPECT_EQ(publisher.Stop(), 0u);
    EXPECT_EQ(publisher.Counters().delivered, 1u);
}

TEST(MqttBroker, ABrokerThatNeverAnswersOrIsNotThereEndsAsDocumented) {
    test::SilentListener silent;
    const int closedPort = test::FreeLoopbackPort();
    auto at = [](const std::string& url) {
        MqttOptions options = OptionsFor(url);
        options.connectTimeout = 1s;
        return options;
    };
    ExpectStarts(
        {{"silent listener", at("mqtt://127.0.0.1:" + std::to_string(silent.Port()) + "/t"),
          MqttFailure::NotAnswering, "does not answer: no MQTT answer within 1 s"},
         {"nothing listening", at("mqtt://127.0.0.1:" + std::to_string(closedPort) + "/t"),
          MqttFailure::Unreachable,
          "cannot reach the broker at 127.0.0.1:" + std::to_string(closedPort) +
              ": Connection refused"}},
        3s);
    // A name that cannot exist; how long the resolver takes is not ours to bound.
    ExpectStarts({{"unknown host", at("mqtt://no-such-host.invalid/t"), MqttFailure::Unreachable,
                   "the host name cannot be resolved"}},
                 60s);
}

std::string RetainedStatus(int port, const std::string& topic) {
    Subscriber reader(port, topic, true, "velmora-test-status-reader");
    std::string why;
    if (!reader.Connect(&why) || !WaitUntil([&] { return reader.Count() > 0; }, 5s)) {
        return "(none)";
    }
    const Received message = reader.Messages().front();
    return message.retained ? message.payload : "(not retained) " + message.payload;
}

TEST(MqttBroker, StatusIsOnlineWhileConnectedAndOfflineAfterAnOrderlyStop) {
    Broker broker;
    std::string why;
    ASSERT_TRUE(broker.Start(&why)) << why;
    MqttPublisher publisher(OptionsFor(broker.Url()));
    ASSERT_TRUE(publisher.Start().Ok());
    EXPECT_EQ(publisher.StatusTopicName(), "test/gw-test/status");
    EXPECT_EQ(RetainedStatus(broker.Port(), "test/gw-test/status"), "online");
    publisher.Stop();
    EXPECT_EQ(RetainedStatus(broker.Port(), "test/gw-test/status"), "offline");
}

TEST(MqttBroker, TheLastWillSaysOfflineWhenTheGatewayIsKilled) {
    Broker broker;
    std::string why;
    ASSERT_TRUE(broker.Start(&why)) << why;
    Subscriber watcher(broker.Port(), "test/gw-probe/status");
    ASSERT_TRUE(watcher.Connect(&why)) << why;

    const std::string url = broker.Url();
    std::vector<char*> args = {const_cast<char*>(VELMORA_STATUS_PROBE),
                               const_cast<char*>(url.c_str()), const_cast<char*>("gw-probe"),
                               nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t probe = -1;
    const int spawned =
        posix_spawn(&probe, VELMORA_STATUS_PROBE, &quiet, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(spawned, 0);
    const bool online = WaitUntil(
        [&] {
            const auto messages = watcher.Messages();
            return !messages.empty() && messages.back().payload == "online";
        },
        10s);
    kill(probe, SIGKILL);
    int status = 0;
    waitpid(probe, &status, 0);
    ASSERT_TRUE(online);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto messages = watcher.Messages();
            return messages.size() >= 2 && messages.back().payload == "offline";
        },
        10s));
    EXPECT_EQ(RetainedStatus(broker.Port(), "test/gw-probe/status"), "offline");
}

}  // namespace
}  // namespace velmora
