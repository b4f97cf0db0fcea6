// A bus of virtual sensors on one pseudo-terminal: only the addressed sensor answers,
// a broadcast is answered by none, one frame at a time takes its time on the line, a
// silent sensor comes back; libmodbus, which we did not write, as the bus master.
#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "protocol/sensor_types.h"
#include "raw_line.h"
#include "sensor_client.h"
#include "sim_process.h"

namespace velmora::simtest {
namespace {

using std::chrono::duration;
using std::chrono::microseconds;

constexpr double kPi = 3.14159265358979323846;
constexpr double kGravity = 9.80665;
constexpr size_t kMotionReply = 53;  // 24 registers: 5 + 48 bytes

std::vector<uint8_t> MotionRead(uint8_t address) {
    return ModbusFrame({address, 0x03, 0x00, 0x00, 0x00, 0x18});
}

// The bytes of the last "<prefix>" line of the log.
std::vector<uint8_t> LastLogged(const SimProcess& sim, const std::string& prefix) {
    std::vector<uint8_t> bytes;
    for (const std::string& line : sim.LogLines()) {
        if (StartsWith(line, prefix)) {
            bytes = LineBytes(line, prefix);
        }
    }
    return bytes;
}

size_t IndexOfLine(const std::vector<std::string>& lines, const std::string& prefix,
                   size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i) {
        if (StartsWith(lines[i], prefix)) {
            return i;
        }
    }
    return lines.size();
}

// ---- Who answers ----

TEST(SimBusTest, EachAddressIsAnsweredOnlyByItsSensorInItsModelsLayout) {
    SimProcess sim({"--sensors", "3", "--sensor", "2:model=VT5400,x=20:0.3", "--sensor",
                    "3:model=VT5100", "--seed", "1"});
    ASSERT_TRUE(sim.started());
    struct Expected {
        uint8_t address;
        int model;
        double frequency, amplitude;  // of X
        size_t replyLength;
    };
    const Expected sensors[] = {
        {1, kVT5300, 12.5, 1.0, kMotionReply},
        {2, kVT5400, 20, 0.3, kMotionReply},
        {3, kVT5100, 0, 0, 14},  // 4 registers from 2 as 9 bytes of 24-bit values
    };
    constexpr int kPolls = 3;
    for (const Expected& sensor : sensors) {
        SCOPED_TRACE("address " + std::to_string(sensor.address));
        SensorClient client(kModbus03, sensor.model, sensor.address);
        ASSERT_TRUE(client.Open(sim.link()));
        for (int i = 0; i < kPolls; ++i) {
            ASSERT_TRUE(client.Poll()) << LogTail(sim.LogLines(), 10);
        }
        EXPECT_EQ(client.receiver.link.missCount, 0);
        if (IsMotionModel(sensor.model)) {
            // VT5300 and VT5400 replies have one length but other scales: the values come
            // out right only when each sensor sent its own model's layout.
            const MeasurementRecord& record = client.receiver.record;
            EXPECT_NEAR(record.fre[0], sensor.frequency, 0.05);
            EXPECT_NEAR(record.vel[0],
                        kGravity * sensor.amplitude / (2 * kPi * sensor.frequency) / std::sqrt(2.0),
                        1e-6);
        }
        EXPECT_EQ(LastLogged(sim, "[" + std::to_string(sensor.address) + "] tx ").size(),
                  sensor.replyLength);
    }
    SensorClient nobody(kModbus03, kVT5300, 4);
    ASSERT_TRUE(nobody.Open(sim.link()));
    EXPECT_FALSE(nobody.Poll(milliseconds{300}));

    const std::vector<std::string> lines = sim.LogLines();
    for (const char* sensor : {"[1] ", "[2] ", "[3] "}) {
        EXPECT_EQ(CountLines(lines, std::string(sensor) + "rx "), size_t{kPolls}) << sensor;
        EXPECT_EQ(CountLines(lines, std::string(sensor) + "tx "), size_t{kPolls}) << sensor;
    }
    EXPECT_EQ(CountLines(lines, "ignore address 04 03 00 00 00 18 "), 1u);
    EXPECT_EQ(CountLines(lines, "tx "), 0u);  // every reply names its sensor
    EXPECT_EQ(CountLines(lines, "start sensors=3 "), 1u);
    EXPECT_EQ(CountLines(lines, "[2] sensor protocol=Modbus03 model=VT5400 rate=0 "), 1u);
}

// A write to address 0, twice as the tool writes: every sensor takes it, none answers.
TEST(SimBusTest, BroadcastTakesEffectEverywhereAndIsNotAnswered) {
    SimProcess sim({"--sensors", "3"});
    ASSERT_TRUE(sim.started());
    RawLine line;
    ASSERT_TRUE(line.Open(sim.link(), 9600, 'N'));
    const std::vector<uint8_t> baud19200 = ModbusFrame({0x00, 0x06, 0x00, 0x12, 0x00, 0xA2});
    line.Write(baud19200);
    EXPECT_TRUE(line.Read(1, milliseconds{300}).empty());
    line.Write(baud19200);
    EXPECT_TRUE(line.Read(1, milliseconds{300}).empty());
    ASSERT_TRUE(sim.WaitForLog([](const std::vector<std::string>& lines) {
        return CountLines(lines, "[3] change baud 19200") == 1;
    })) << LogTail(sim.LogLines(), 12);
    const std::vector<std::string> lines = sim.LogLines();
    EXPECT_EQ(CountLines(lines, "rx 00 06 00 12 00 a2 "), 2u);
    for (const char* sensor : {"[1] ", "[2] ", "[3] "}) {
        EXPECT_EQ(CountLines(lines, std::string(sensor) + "pending register 18 162"), 1u);
        EXPECT_EQ(CountLines(lines, std::string(sensor) + "change baud 19200"), 1u);
    }
    EXPECT_EQ(
        CountLines(lines, "[1] tx ") + CountLines(lines, "[2] tx ") + CountLines(lines, "[3] tx "),
        0u);

    // Every sensor now speaks at the new rate.
    SensorClient client(kModbus03, kVT5300, 1);
    ASSERT_TRUE(client.Open(sim.link(), 19200, 'N'));
    for (const uint8_t address : {1, 2, 3}) {
        client.SetAddress(address);
        EXPECT_TRUE(client.Poll()) << int{address};
    }
}

// ---- The line's time ----

struct TimingCase {
    const char* name;
    int baud;
    char parity;
    double turnaroundMs;
};

void PrintTo(const TimingCase& c, std::ostream* out) {
    *out << c.name;
}

class SimBusTimingTest : public testing::TestWithParam<TimingCase> {};

// The replies' ends measured on the tool's side against the line's time: a character of
// 10 bits (11 with parity), each frame after 3.5 characters of quiet, each reply after
// the turnaround. The sim may be later (the machine is busy), never earlier.
TEST_P(SimBusTimingTest, RepliesTakeTheirLineTimeOneAfterAnother) {
    const TimingCase& c = GetParam();
    SimProcess sim({"--sensors", "3", "--baud", std::to_string(c.baud), "--parity",
                    std::string(1, c.parity), "--turnaround", std::to_string(c.turnaroundMs)});
    ASSERT_TRUE(sim.started());
    RawLine line;
    ASSERT_TRUE(line.Open(sim.link(), c.baud, c.parity));
    ASSERT_TRUE(sim.WaitForLine([](const std::string& l) { return StartsWith(l, "line "); }));

    const double character = (c.parity == 'N' ? 10.0 : 11.0) / c.baud;
    const double gap = 3.5 * character;
    const double turnaround = c.turnaroundMs / 1000;
    const double transaction = 8 * character + gap + turnaround + kMotionReply * character;
    auto since = [](Clock::time_point from, Clock::time_point to) {
        return duration<double>(to - from).count();
    };

    // One request and its reply.
    Clock::time_point sent = line.Write(MotionRead(2));
    std::vector<uint8_t> reply = line.Read(kMotionReply, milliseconds{2000});
    ASSERT_EQ(reply.size(), kMotionReply);
    EXPECT_EQ(reply[0], 2);
    EXPECT_TRUE(ModbusCrcOk(reply.data(), reply.size()));
    const double took = since(sent, line.ArrivalOf(kMotionReply - 1));
    EXPECT_GE(took, transaction);
    EXPECT_LT(took, transaction + 1.0);

    // Three requests at once: the replies come one after another, in order.
    std::vector<uint8_t> requests;
    for (const uint8_t address : {1, 2, 3}) {
        const std::vector<uint8_t> request = MotionRead(address);
        requests.insert(requests.end(), request.begin(), request.end());
    }
    sent = line.Write(requests);
    const std::vector<uint8_t> replies = line.Read(3 * kMotionReply, milliseconds{3000});
    ASSERT_EQ(replies.size(), 3 * kMotionReply);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("reply " + std::to_string(k + 1));
        const uint8_t* frame = replies.data() + k * kMotionReply;
        EXPECT_EQ(frame[0], k + 1);
        EXPECT_TRUE(ModbusCrcOk(frame, kMotionReply));
        // Reply k+1 ends no earlier than k+1 whole transactions with the gaps between.
        const double end = since(sent, line.ArrivalOf(kMotionReply * (k + 2) - 1));
        EXPECT_GE(end, static_cast<double>(k + 1) * transaction + static_cast<double>(k) * gap);
    }
    EXPECT_EQ(UnreadBytes(sim.link()), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, SimBusTimingTest,
                         testing::Values(TimingCase{"b9600_N", 9600, 'N', 3},
                                         TimingCase{"b19200_O_turnaround_10", 19200, 'O', 10},
                                         TimingCase{"b115200_N_turnaround_0", 115200, 'N', 0}),
                         [](const testing::TestParamInfo<TimingCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Silence ----

// The silence follows the simulator's clock; the test follows its log.
TEST(SimBusTest, SilentSensorStopsAnsweringAndComesBack) {
    SimProcess sim({"--sensors", "2", "--silent", "2:1-2"});
    ASSERT_TRUE(sim.started());
    SensorClient client(kModbus03, kVT5300, 1);
    ASSERT_TRUE(client.Open(sim.link()));
    auto poll = [&client](uint8_t address, milliseconds timeout) {
        client.SetAddress(address);
        return client.Poll(timeout);
    };
    auto logged = [&sim](const std::string& line) { return CountLines(sim.LogLines(), line) > 0; };
    EXPECT_TRUE(poll(2, milliseconds{3000}));
    while (!logged("[2] silent")) {
        ASSERT_TRUE(poll(1, milliseconds{3000}));
        std::this_thread::sleep_for(milliseconds{20});
    }
    EXPECT_FALSE(poll(2, milliseconds{300}));
    EXPECT_TRUE(poll(1, milliseconds{3000}));
    ASSERT_TRUE(sim.WaitForLine([](const std::string& line) { return line == "[2] back"; }));
    EXPECT_TRUE(poll(2, milliseconds{3000}));

    const std::vector<std::string> lines = sim.LogLines();
    const size_t silent = IndexOfLine(lines, "[2] silent");
    const size_t ignored = IndexOfLine(lines, "[2] ignore silent 02 03 00 00 00 18 ");
    const size_t comesBack = IndexOfLine(lines, "[2] back");
    EXPECT_LT(IndexOfLine(lines, "[2] tx "), silent);
    EXPECT_LT(silent, ignored);
    EXPECT_LT(ignored, comesBack);
    EXPECT_LT(IndexOfLine(lines, "[1] tx ", ignored), comesBack);  // 1 answers meanwhile
    EXPECT_LT(IndexOfLine(lines, "[2] tx ", comesBack), lines.size());
    EXPECT_EQ(CountLines(lines, "[1] ignore "), 0u);
}

// ---- libmodbus as the master ----

class ModbusMaster {
  public:
    explicit ModbusMaster(const std::string& device)
        : context_(modbus_new_rtu(device.c_str(), 9600, 'N', 8, 1)) {
        ready_ = context_ != nullptr && modbus_connect(context_) == 0 &&
                 modbus_set_response_timeout(context_, 0, 500000) == 0;
    }
    ~ModbusMaster() {
        if (context_ != nullptr) {
            modbus_close(context_);
            modbus_free(context_);
        }
    }
    bool ready() const { return ready_; }
    modbus_t* context() { return context_; }

  private:
    modbus_t* context_;
    bool ready_ = false;
};

TEST(SimBusTest, LibmodbusReadsTwoAddressesAndBroadcasts) {
    SimProcess sim({"--sensors", "3", "--sensor", "2:model=VT5400"});
    ASSERT_TRUE(sim.started());
    ModbusMaster master(sim.link());
    ASSERT_TRUE(master.ready()) << modbus_strerror(errno);
    for (const int address : {1, 2}) {
        SCOPED_TRACE("address " + std::to_string(address));
        ASSERT_EQ(modbus_set_slave(master.context(), address), 0);
        uint16_t registers[24] = {};
        ASSERT_EQ(modbus_read_registers(master.context(), 0, 24, registers), 24)
            << modbus_strerror(errno);
        const std::vector<uint8_t> sent = LastLogged(sim, "[" + std::to_string(address) + "] tx ");
        ASSERT_EQ(sent.size(), kMotionReply);
        for (size_t i = 0; i < 24; ++i) {
            EXPECT_EQ(registers[i], sent[3 + 2 * i] << 8 | sent[4 + 2 * i]) << "register " << i;
        }
    }
    ASSERT_EQ(modbus_set_slave(master.context(), 5), 0);
    uint16_t none[4];
    EXPECT_EQ(modbus_read_registers(master.context(), 0, 4, none), -1);
    EXPECT_EQ(errno, ETIMEDOUT);

    // A broadcast write: libmodbus waits for the echo of a write in vain, and the write
    // has reached every sensor.
    ASSERT_EQ(modbus_set_slave(master.context(), MODBUS_BROADCAST_ADDRESS), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(modbus_write_register(master.context(), 19, 0), -1);
        EXPECT_EQ(errno, ETIMEDOUT);
    }
    EXPECT_TRUE(sim.WaitForLog([](const std::vector<std::string>& lines) {
        return CountLines(lines, "[1] change rate 0") == 1 &&
               CountLines(lines, "[2] change rate 0") == 1 &&
               CountLines(lines, "[3] change rate 0") == 1;
    })) << LogTail(sim.LogLines(), 10);
}

}  // namespace
}  // namespace velmora::simtest
