#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "protocol/config_commands.h"

namespace velmora {
namespace {

using Bytes = std::vector<uint8_t>;
Bytes Of(const TxFrame& frame) {
    return Bytes(frame.data(), frame.data() + frame.size());
}

TEST(ConfigCommandsTest, ModbusWritesTwiceThenTheToolFollows) {
    ConfigCommands commands;
    TxFrame frame;
    commands.SetBaud(kModbus03, 2, 1, frame);  // 9600
    EXPECT_EQ(Of(frame), (Bytes{0x01, 0x06, 0x00, 0x12, 0x00, 0xA1, 0xE8, 0x77}));
    EXPECT_EQ(commands.pendingConfig(), 2);

    const auto first = commands.Acknowledged();
    EXPECT_FALSE(first.complete);
    EXPECT_TRUE(first.sendAgain);
    EXPECT_EQ(commands.pendingConfig(), 1);
    TxFrame again;
    EXPECT_TRUE(commands.PendingFrame(kModbus03, 1, again));
    EXPECT_EQ(Of(again), Of(frame));

    const auto second = commands.Acknowledged();
    EXPECT_TRUE(second.complete);
    EXPECT_EQ(second.applied, ConfigKind::Baud);
    EXPECT_EQ(commands.pendingConfig(), 0);
    EXPECT_EQ(commands.pendingKind(), ConfigKind::None);
    EXPECT_FALSE(commands.PendingFrame(kModbus03, 1, again));

    // An acknowledgement with nothing pending still completes (the message shows).
    EXPECT_TRUE(commands.Acknowledged().complete);
}

TEST(ConfigCommandsTest, TazuCompletesOnOneAcknowledgement) {
    ConfigCommands commands;
    TxFrame frame;
    commands.SetParity(kTazu68, 2, 1, frame);  // no parity command in Tazu_68
    EXPECT_EQ(frame.size(), 0u);
    ASSERT_TRUE(commands.SetAddress(kTazu68, "0", 7, frame));
    EXPECT_EQ(Of(frame), (Bytes{0x68, 0x05, 0xFF, 0x0F, 0x00, 0x13}));
    EXPECT_EQ(commands.pendingConfig(), 1);
    const auto ack = commands.Acknowledged();
    EXPECT_TRUE(ack.complete);
    EXPECT_EQ(ack.applied, ConfigKind::Address);
    EXPECT_EQ(ack.value, 0);
}

TEST(ConfigCommandsTest, AddressTextIsCheckedBeforeAnythingIsSent) {
    ConfigCommands commands;
    TxFrame frame;
    ASSERT_TRUE(commands.SetAddress(kModbus03, "254", 1, frame));
    EXPECT_EQ(Of(frame), (Bytes{0x01, 0x06, 0x00, 0x11, 0x00, 0xFE, 0x58, 0x4F}));
    commands.Drop();
    for (const char* text : {"255", "999", "", "12a", "-1", "1000"}) {
        EXPECT_FALSE(commands.SetAddress(kModbus03, text, 1, frame)) << text;
        EXPECT_EQ(frame.size(), 0u);
        EXPECT_EQ(commands.pendingConfig(), 0);
    }
}

TEST(ConfigCommandsTest, OutputRateInBothModes) {
    ConfigCommands commands;
    TxFrame frame;
    // Answer-output: 300 Hz polls every 3 ms and sends nothing.
    auto plan = commands.SetOutputRate(kModbus03, 9, 0, 1, frame);
    EXPECT_FALSE(plan.sendToSensor);
    EXPECT_EQ(plan.pollPeriodMs, 3);
    EXPECT_EQ(frame.size(), 0u);
    EXPECT_EQ(commands.pendingConfig(), 0);
    // Auto-output: the entry index goes to the sensor.
    plan = commands.SetOutputRate(kTazu68, 9, 1, 1, frame);
    EXPECT_TRUE(plan.sendToSensor);
    EXPECT_FALSE(plan.enterAutoOutput);
    EXPECT_EQ(Of(frame), (Bytes{0x68, 0x05, 0x01, 0x0C, 0x09, 0x1B}));
    // Entry 0 is sent in either mode and takes the tool to Auto-output.
    plan = commands.SetOutputRate(kModbus04, 0, 0, 1, frame);
    EXPECT_TRUE(plan.sendToSensor && plan.enterAutoOutput);
    EXPECT_EQ(commands.pendingKind(), ConfigKind::OutputRate);
    EXPECT_EQ(commands.pendingConfig(), 2);
}

// A clock the test moves by hand.
struct FakeClock {
    ConfigCommands::Clock::time_point now{std::chrono::hours(1)};
    std::function<ConfigCommands::Clock::time_point()> Source() {
        return [this] { return now; };
    }
};

// A Save the transmit gate refused is repeated, but one that reached the line is sent
// kSaveSendLimit times at most: each one writes the sensor's permanent memory.
TEST(ConfigCommandsTest, SaveRepeatedAFewTimesAtMost) {
    FakeClock clock;
    ConfigCommands commands(clock.Source());
    TxFrame frame;
    EXPECT_FALSE(commands.Save(kModbus03, 1, frame));
    ASSERT_TRUE(commands.Save(kTazu68, 1, frame));
    EXPECT_EQ(Of(frame), (Bytes{0x68, 0x04, 0x01, 0x53, 0x58}));
    TxFrame cycle;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(commands.PendingFrame(kTazu68, 1, cycle)) << "refused by the gate " << i;
    }
    EXPECT_EQ(Of(cycle), Of(frame));
    for (int sent = 0; sent < ConfigCommands::kSaveSendLimit; ++sent) {
        ASSERT_TRUE(commands.PendingFrame(kTazu68, 1, cycle)) << sent;
        commands.FrameSent();
    }
    EXPECT_FALSE(commands.PendingFrame(kTazu68, 1, cycle));
    EXPECT_EQ(cycle.size(), 0u);
    // Still awaiting its acknowledgement, which completes it as before.
    EXPECT_EQ(commands.pendingKind(), ConfigKind::Save);
    EXPECT_TRUE(commands.Acknowledged().complete);
    EXPECT_FALSE(commands.PendingFrame(kTazu68, 1, cycle));
    // A new Save starts counting afresh.
    ASSERT_TRUE(commands.Save(kTazu68, 1, frame));
    EXPECT_TRUE(commands.PendingFrame(kTazu68, 1, cycle));
}

// A command the sensor never acknowledges is repeated for the answer time, then given up
// once, and the read requests go out again.
TEST(ConfigCommandsTest, UnansweredCommandGivenUpOnceAfterTheAnswerTime) {
    FakeClock clock;
    ConfigCommands commands(clock.Source());
    TxFrame frame;
    EXPECT_EQ(commands.AnswerTimeLeft().count(), 0);
    commands.SetBaud(kModbus03, 3, 1, frame);
    EXPECT_EQ(commands.AnswerTimeLeft(), ConfigCommands::kAnswerTime);
    // The first echo came; the second write is not answered.
    EXPECT_FALSE(commands.Acknowledged().complete);
    clock.now += ConfigCommands::kAnswerTime - std::chrono::milliseconds(1);
    TxFrame cycle;
    EXPECT_TRUE(commands.PendingFrame(kModbus03, 1, cycle));
    EXPECT_EQ(commands.GiveUpUnanswered(), ConfigKind::None);
    EXPECT_EQ(commands.AnswerTimeLeft().count(), 1);

    clock.now += std::chrono::milliseconds(1);
    EXPECT_FALSE(commands.PendingFrame(kModbus03, 1, cycle));
    EXPECT_EQ(commands.AnswerTimeLeft().count(), 0);
    EXPECT_EQ(commands.GiveUpUnanswered(), ConfigKind::Baud);
    EXPECT_EQ(commands.pendingConfig(), 0);
    EXPECT_EQ(commands.GiveUpUnanswered(), ConfigKind::None);

    // A new command has its own answer time; an acknowledged one is never given up.
    ASSERT_TRUE(commands.SetAddress(kTazu68, "9", 1, frame));
    clock.now += std::chrono::milliseconds(500);
    EXPECT_TRUE(commands.PendingFrame(kTazu68, 1, cycle));
    EXPECT_TRUE(commands.Acknowledged().complete);
    clock.now += ConfigCommands::kAnswerTime;
    EXPECT_EQ(commands.GiveUpUnanswered(), ConfigKind::None);
}

// Set parity has no Tazu_68 frame: pending, it never comes back, so it does not stop the
// worker's read requests.
TEST(ConfigCommandsTest, CommandWithoutFrameDoesNotHoldPolling) {
    ConfigCommands commands;
    TxFrame frame;
    commands.SetParity(kTazu68, 2, 1, frame);
    EXPECT_EQ(frame.size(), 0u);
    EXPECT_EQ(commands.pendingConfig(), 1);
    TxFrame cycle;
    EXPECT_FALSE(commands.PendingFrame(kTazu68, 1, cycle));
    EXPECT_EQ(cycle.size(), 0u);
}

// The poll worker reads the pending command while a button begins the next one: it must
// send either command whole, never the old kind with the new value.
TEST(ConfigCommandsTest, PendingCommandIsReadWholeWhileTheNextBegins) {
    ConfigCommands commands;
    // Baud values (0x9F..) and addresses (1..5) never overlap, so a mixed frame shows.
    std::set<Bytes> begun;
    std::vector<std::pair<bool, int>> plan;
    for (int i = 0; i < 5; ++i) {
        TxFrame frame;
        commands.SetBaud(kModbus03, i, 1, frame);
        begun.insert(Of(frame));
        ASSERT_TRUE(commands.SetAddress(kModbus03, std::to_string(i + 1), 1, frame));
        begun.insert(Of(frame));
        plan.push_back({true, i});
        plan.push_back({false, i + 1});
    }
    std::atomic<bool> done{false};
    std::atomic<long> mixed{0};
    std::thread worker([&] {
        TxFrame frame;
        while (!done.load()) {
            if (commands.PendingFrame(kModbus03, 1, frame) && begun.count(Of(frame)) == 0) {
                ++mixed;
            }
        }
    });
    TxFrame frame;
    // A mixed frame shows within a fraction of a second when the fields are read apart.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (int round = 0; mixed.load() == 0 && std::chrono::steady_clock::now() < end; ++round) {
        const auto& [baud, value] = plan[static_cast<size_t>(round) % plan.size()];
        if (baud) {
            commands.SetBaud(kModbus03, value, 1, frame);
        } else {
            (void)commands.SetAddress(kModbus03, std::to_string(value), 1, frame);
        }
    }
    done = true;
    worker.join();
    EXPECT_EQ(mixed.load(), 0) << "frames sent that no button asked for";
}

}  // namespace
}  // namespace velmora
