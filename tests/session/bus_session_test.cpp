// Several sensors on one line, polled in turn, in virtual time against a bus of virtual
// sensors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "protocol/sensor_types.h"
#include "serial/bus_session.h"
#include "virtual_clock.h"
#include "virtual_sensor.h"

namespace velmora::test {
namespace {

using std::chrono::milliseconds;

struct BusHeard : BusListener {
    std::vector<int> published;
    std::vector<std::string> events;
    BusSession* bus = nullptr;
    void Published(size_t index) override { ++published[index]; }
    void SensorSilent(size_t index) override {
        events.push_back("silent " + std::to_string(bus->address(index)));
    }
    void SensorBack(size_t index) override {
        events.push_back("back " + std::to_string(bus->address(index)));
    }
    void PortLost(const QString&) override { events.push_back("lost"); }
    void PortBack() override { events.push_back("port back"); }
};

struct BusSensor {
    int address;
    int model;
};

class BusTest : public ::testing::Test {
  protected:
    void Make(const std::vector<BusSensor>& sensors, LineSetting line = {9600, 'N'}) {
        std::vector<sim::SensorSettings> bus;
        for (const BusSensor& s : sensors) {
            sim::SensorSettings settings = SensorAt(kModbus03, s.model);
            settings.address = static_cast<uint8_t>(s.address);
            settings.line = {line.baud, line.parity};
            bus.push_back(settings);
        }
        sensor_ = std::make_unique<VirtualSensor>(clock_, bus);
        session_ = std::make_unique<BusSession>(*sensor_, clock_, heard_);
        heard_.bus = session_.get();
        clock_.SetHandler([this](SessionTimer timer) { session_->OnTimer(timer); });
        session_->SetProtocol(kModbus03);
        for (const BusSensor& s : sensors) {
            session_->AddSensor(static_cast<uint8_t>(s.address), s.model);
            heard_.published.push_back(0);
        }
        ASSERT_TRUE(session_->Open(VirtualSensor::kDevice, line));
    }
    void Run(long ms) { clock_.Advance(milliseconds(ms)); }
    // The address of each request sent.
    std::vector<int> AskedAddresses() const {
        std::vector<int> addresses;
        for (const std::string& hex : sensor_->SentHex()) {
            addresses.push_back(std::stoi(hex.substr(0, 2), nullptr, 16));
        }
        return addresses;
    }

    VirtualClock clock_;
    BusHeard heard_;
    std::unique_ptr<VirtualSensor> sensor_;
    std::unique_ptr<BusSession> session_;
};

// Each sensor is asked in turn with its own model's request, each reply is published on
// its own channel, and the next request follows the last reply after one frame gap.
TEST_F(BusTest, SensorsAskedInTurnEachWithItsOwnRequest) {
    Make({{1, kVT5300}, {2, kVT5400}, {5, kVT5100}});
    session_->Start();
    Run(1000);
    const std::vector<int> asked = AskedAddresses();
    ASSERT_GE(asked.size(), 9u);
    for (size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i], (std::vector<int>{1, 2, 5})[i % 3]) << i;
    }
    EXPECT_EQ(sensor_->SentHex()[2], "05 03 00 02 00 04 e4 4d");
    for (int count : heard_.published) {
        EXPECT_GE(count, static_cast<int>(asked.size() / 3) - 1);
    }
    EXPECT_EQ(session_->channel(2).measurements().freSource, FreSource::Estimate);
    // 9600 N: a VT5300 transaction is 8.3 ms of request, 2 ms of turnaround, 55.2 ms of
    // reply, then a 4 ms gap (3.5 characters, rounded up to the timer's millisecond).
    const auto times = sensor_->sent();
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(times[1].time - times[0].time)
                  .count(),
              8333 + 2000 + 55208 + 4000);
}

// The line's own limit, with 8 sensors: requests of 8 bytes, replies of 53, 10 bits a
// byte, two frame gaps and the sensor's turnaround per transaction.
class BusPaceTest : public BusTest, public ::testing::WithParamInterface<int> {};

TEST_P(BusPaceTest, EightSensorsKeepTheLineBusy) {
    const LineSetting line{GetParam(), 'N'};
    std::vector<BusSensor> sensors;
    for (int address = 1; address <= 8; ++address) {
        sensors.push_back({address, kVT5300});
    }
    Make(sensors, line);
    session_->Start();
    Run(10000);
    const double transaction =
        std::chrono::duration<double>(LineTime(8 + 53, line) + 2 * FrameGap(line) +
                                      VirtualSensor::kTurnaround)
            .count();
    const double perSecond = static_cast<double>(session_->transactions()) / 10;
    EXPECT_GE(perSecond, 0.9 / transaction);
    for (int count : heard_.published) {
        EXPECT_NEAR(count, session_->transactions() / 8, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Bauds, BusPaceTest, ::testing::Values(9600, 115200, 230400));

// A sensor that stops answering is said once, asked only every 10 s, and the others go on
// at nearly their full pace; when it answers again it is back in turn.
TEST_F(BusTest, SilentSensorDoesNotSlowTheOthers) {
    Make({{1, kVT5300}, {2, kVT5300}, {3, kVT5300}});
    session_->Start();
    Run(1000);
    const int before = heard_.published[0];
    sensor_->silentAddresses = {2};
    Run(20000);
    EXPECT_EQ(heard_.events, std::vector<std::string>{"silent 2"});
    const auto asked = AskedAddresses();
    const long askedTwo = std::count(asked.begin(), asked.end(), 2);
    // In 21 s: answers for the first second, three time-outs, then once per 10 s.
    EXPECT_LE(askedTwo, heard_.published[1] + 3 + 2);
    EXPECT_TRUE(session_->silent(1));
    // Sensor 1 gets nearly half the line: two sensors share it now.
    EXPECT_GE(heard_.published[0] - before, 0.45 * 20000 / (8.3 + 2 + 55.2 + 4));

    sensor_->silentAddresses.clear();
    Run(10000);
    EXPECT_EQ(heard_.events.back(), "back 2");
    EXPECT_FALSE(session_->silent(1));
}

// A lost device stops the polling; with reopening on, polling resumes once it is back.
TEST_F(BusTest, LostDeviceResumesWhenBack) {
    Make({{1, kVT5300}, {2, kVT5300}});
    session_->SetReopenPeriod(milliseconds(2000));
    session_->Start();
    Run(500);
    sensor_->refuseOpen = true;
    sensor_->Unplug();
    const size_t sent = sensor_->sent().size();
    Run(3000);
    EXPECT_EQ(sensor_->sent().size(), sent);
    sensor_->refuseOpen = false;
    Run(2000);
    EXPECT_EQ(heard_.events, (std::vector<std::string>{"lost", "port back"}));
    EXPECT_GT(sensor_->sent().size(), sent + 10);
}

}  // namespace
}  // namespace velmora::test
