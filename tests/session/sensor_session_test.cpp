// The sensor session in virtual time, against the virtual sensor's own behaviour: the
// detection, polling, the transmit gate, configuration commands, and a lost device, to
// the millisecond.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "protocol/sensor_types.h"
#include "serial/sensor_session.h"
#include "virtual_clock.h"
#include "virtual_sensor.h"

namespace velmora::test {
namespace {

using std::chrono::milliseconds;

// What the session said, in order, with the time it said it.
struct Heard : SessionListener {
    std::vector<std::string> events;
    int published = 0;
    VirtualClock* clock = nullptr;

    void Note(const std::string& what) { events.push_back(what); }
    void ModeShown(OutputMode mode) override {
        Note(mode == OutputMode::Auto ? "mode auto" : "mode answer");
    }
    void SensorFound() override { Note("found"); }
    void NoReply() override { Note("no reply"); }
    void Published() override { ++published; }
    void LineChanged(LineSetting line) override { Note("line " + LineText(line)); }
    void ReopenFailed(const QString& reason) override {
        Note("reopen failed: " + reason.toStdString());
    }
    void CommandCompleted(ConfigKind applied, uint8_t value) override {
        Note("completed " + std::to_string(static_cast<int>(applied)) + " " +
             std::to_string(value));
    }
    void CommandUnanswered(ConfigKind kind) override {
        Note("unanswered " + std::to_string(static_cast<int>(kind)) + " at " +
             std::to_string(
                 std::chrono::duration_cast<milliseconds>(clock->Elapsed() - std::chrono::hours(1))
                     .count()));
    }
    void PortLost(const QString& reason) override { Note("lost: " + reason.toStdString()); }
    void PortBack() override { Note("back"); }
};

class SessionTest : public ::testing::Test {
  protected:
    // The sensor, and a session talking to it with the same protocol, model and address 1.
    void Make(const sim::SensorSettings& settings) {
        sensor_ = std::make_unique<VirtualSensor>(clock_, settings);
        heard_.clock = &clock_;
        session_ = std::make_unique<SensorSession>(*sensor_, clock_, heard_);
        clock_.SetHandler([this](SessionTimer timer) { session_->OnTimer(timer); });
        session_->SetProtocol(settings.protocolIndex);
        session_->SetModel(settings.modelIndex);
        session_->SetAddress(1);
    }
    void Connect() {
        ASSERT_TRUE(session_->Open(VirtualSensor::kDevice, {9600, 'N'}));
        session_->StartDetection();
    }
    // Milliseconds since the session was made.
    long Now() const {
        return static_cast<long>(
            std::chrono::duration_cast<milliseconds>(clock_.Elapsed() - std::chrono::hours(1))
                .count());
    }
    void Run(long ms) { clock_.Advance(milliseconds(ms)); }
    // When each frame went out, in ms since the session was made.
    std::vector<long> SentTimes() const {
        std::vector<long> times;
        for (const VirtualSensor::Sent& s : sensor_->sent()) {
            times.push_back(static_cast<long>(
                std::chrono::duration_cast<milliseconds>(s.time - std::chrono::hours(1)).count()));
        }
        return times;
    }
    // Runs `seconds` one-second rate ticks.
    void TickSeconds(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            Run(1000);
            session_->TickRate();
        }
    }

    VirtualClock clock_;
    Heard heard_;
    std::unique_ptr<VirtualSensor> sensor_;
    std::unique_ptr<SensorSession> session_;
};

struct AnswerCase {
    const char* name;
    int protocol;
    int model;
    std::string request;
};

const AnswerCase kAnswerCases[] = {
    {"Modbus03_VT5300", kModbus03, kVT5300, "01 03 00 00 00 18 45 c0"},
    {"Modbus04_VT5400", kModbus04, kVT5400, "01 04 00 00 00 18 f0 00"},
    {"Modbus03_VT5200", kModbus03, kVT5200, "01 03 00 02 00 04 e5 c9"},
    {"Tazu68_VT5300", kTazu68, kVT5300, "68 04 01 18 1d"},
    {"Tazu68_VT5100", kTazu68, kVT5100, "68 04 01 04 09"},
};

class AnswerOutputTest : public SessionTest, public ::testing::WithParamInterface<AnswerCase> {};

// A sensor that only answers: one probe 300 ms after connecting, the decision 200 ms
// later, then the protocol's read request every 200 ms, each one answered and published.
TEST_P(AnswerOutputTest, ProbedDecidedAndPolledEvery200ms) {
    const AnswerCase& c = GetParam();
    Make(SensorAt(c.protocol, c.model));
    Connect();
    Run(299);
    EXPECT_TRUE(sensor_->sent().empty());
    Run(2001);
    EXPECT_EQ(SentTimes(),
              (std::vector<long>{300, 700, 900, 1100, 1300, 1500, 1700, 1900, 2100, 2300}));
    for (const std::string& request : sensor_->SentHex()) {
        EXPECT_EQ(request, c.request);
    }
    EXPECT_EQ(heard_.events, (std::vector<std::string>{"mode answer", "found", "mode answer"}));
    EXPECT_EQ(session_->outputMode(), OutputMode::Answer);
    EXPECT_TRUE(session_->pollingActive());
    Run(100);  // the last reply arrives
    EXPECT_EQ(heard_.published, 10);
    EXPECT_EQ(session_->link().missCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Protocols, AnswerOutputTest, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A streaming sensor is taken as Auto-output after one probe (its frames arrive whole, so
// none is under way at the first look); nothing is polled, and the rate follows it.
TEST_F(SessionTest, AutoOutputAfterOneProbeAndItsRateMeasured) {
    Make(SensorAt(kModbus03, kVT5300, 100));
    Connect();
    TickSeconds(4);
    EXPECT_EQ(SentTimes(), std::vector<long>{300});
    EXPECT_EQ(session_->outputMode(), OutputMode::Auto);
    EXPECT_FALSE(session_->pollingActive());
    EXPECT_EQ(heard_.events, (std::vector<std::string>{"mode answer", "found", "mode auto"}));
    EXPECT_EQ(session_->channel().rateMeter().measuredRate, 100);
}

// The Mode list: Auto-output stops the polling at once, Answer-output alone does not
// start it again; Connect polls every 100 ms.
TEST_F(SessionTest, ModeListAndConnectSteerThePolling) {
    Make(SensorAt(kModbus03, kVT5300));
    Connect();
    Run(1000);
    session_->ChooseMode(OutputMode::Auto);
    const size_t stopped = sensor_->sent().size();
    Run(1000);
    session_->ChooseMode(OutputMode::Answer);
    Run(1000);
    EXPECT_EQ(sensor_->sent().size(), stopped);
    EXPECT_FALSE(session_->pollingActive());
    session_->Connect();
    Run(1000);
    EXPECT_EQ(sensor_->sent().size() - stopped, 10u);
    EXPECT_EQ(SentTimes().back(), 4000);
}

// While polling, one request is outstanding at a time: a sensor that never answers gets
// the next request only once the one before has timed out (300 ms), at the next cycle.
// The probe's time-out comes after the decision, so the silent sensor is polled.
TEST_F(SessionTest, GateKeepsOneRequestOutstanding) {
    Make(SensorAt(kModbus03, kVT5300));
    sensor_->silent = true;
    Connect();
    Run(2500);
    EXPECT_EQ(SentTimes(), (std::vector<long>{300, 700, 1100, 1500, 1900, 2300}));
    EXPECT_EQ(session_->link().receiveState, ReceiveState::RequestSent);
}

// Close stops the polling and every timer: nothing more goes out.
TEST_F(SessionTest, CloseStopsEverything) {
    Make(SensorAt(kModbus03, kVT5300));
    Connect();
    Run(1000);
    session_->Close();
    const size_t sent = sensor_->sent().size();
    Run(5000);
    EXPECT_EQ(sensor_->sent().size(), sent);
    EXPECT_FALSE(session_->pollingActive());
    for (int timer = 0; timer < kSessionTimerCount; ++timer) {
        EXPECT_FALSE(clock_.IsActive(static_cast<SessionTimer>(timer))) << timer;
    }
}

// A Modbus baud change: written, echoed, written again, echoed; then the port reopens at
// the new rate and the sensor, now at that rate too, answers the polls.
TEST_F(SessionTest, ModbusBaudWrittenTwiceThenFollowed) {
    Make(SensorAt(kModbus03, kVT5300));
    Connect();
    Run(1000);
    session_->SetSensorBaud(5);  // 115200: register 18, value 0xA4
    Run(1000);
    const std::string write = "01 06 00 12 00 a4 28 74";
    const std::vector<std::string> sent = sensor_->SentHex();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), write), 2);
    EXPECT_EQ(sensor_->settings().line.baud, 115200);
    ASSERT_EQ(sensor_->opens().size(), 2u);
    EXPECT_EQ(sensor_->opens()[1].baud, 115200);
    EXPECT_EQ(heard_.events.back(), "completed 2 164");
    EXPECT_EQ(heard_.events[heard_.events.size() - 2], "line 115200 N");
    const int before = heard_.published;
    Run(1000);
    EXPECT_EQ(heard_.published - before, 5);
}

// A Tazu_68 address change needs one acknowledgement; the polls go to the new address.
TEST_F(SessionTest, TazuAddressAcknowledgedOnceThenUsed) {
    Make(SensorAt(kTazu68, kVT5300));
    Connect();
    Run(1000);
    ASSERT_TRUE(session_->SetSensorAddress("7"));
    Run(1000);
    EXPECT_EQ(heard_.events.back(), "completed 4 7");
    EXPECT_EQ(session_->context().busAddress, 7);
    EXPECT_EQ(sensor_->SentHex().back(), "68 04 07 18 23");
    const int before = heard_.published;
    Run(1000);
    EXPECT_EQ(heard_.published - before, 5);
    EXPECT_FALSE(session_->SetSensorAddress("255"));
}

// A sensor that takes no command: the command replaces the read request at every cycle
// the gate allows, for exactly the answer time; then it is given up once and the reads
// go on.
TEST_F(SessionTest, UnansweredCommandGivenUpAfterTheAnswerTime) {
    Make(SensorAt(kModbus03, kVT5300));
    sensor_->ignoreCommands = true;
    Connect();
    Run(1000);
    const long began = Now();
    session_->SetSensorParity(2);
    Run(3000);
    EXPECT_EQ(heard_.events.back(), "unanswered 6 at " + std::to_string(began + 2000));
    const std::string write = "01 06 00 09 00 02 d8 09";
    const std::vector<std::string> sent = sensor_->SentHex();
    const std::vector<long> times = SentTimes();
    for (size_t i = 0; i < sent.size(); ++i) {
        const bool inAnswerTime = times[i] >= began && times[i] < began + 2000;
        EXPECT_EQ(sent[i] == write, inAnswerTime) << times[i] << " " << sent[i];
    }
    EXPECT_GE(std::count(sent.begin(), sent.end(), write), 4);
    EXPECT_EQ(sent.back(), "01 03 00 00 00 18 45 c0");
}

// Save writes the sensor's permanent memory: it reaches the line three times at most.
TEST_F(SessionTest, SaveSentThreeTimesAtMost) {
    Make(SensorAt(kTazu68, kVT5300));
    sensor_->ignoreCommands = true;
    Connect();
    Run(1000);
    ASSERT_TRUE(session_->SaveSensorSettings());
    Run(3000);
    const std::vector<std::string> sent = sensor_->SentHex();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "68 04 01 53 58"), 3);
    EXPECT_EQ(heard_.events.back(), "unanswered 5 at 3000");
}

// In Answer-output an output rate is the tool's own polling rate: nothing is sent to the
// sensor. In Auto-output the rate goes to the sensor, with polling stopped.
TEST_F(SessionTest, OutputRateByMode) {
    Make(SensorAt(kModbus03, kVT5300));
    Connect();
    Run(1000);
    session_->SetSensorOutputRate(5);  // 100 Hz
    const size_t before = sensor_->sent().size();
    Run(1000);
    EXPECT_EQ(session_->pollPeriod(), milliseconds(10));
    // As fast as the line allows: at 9600 baud a request and its 53-byte reply take 66 ms.
    EXPECT_NEAR(static_cast<double>(sensor_->sent().size() - before), 15, 1);
    for (const std::string& request : sensor_->SentHex()) {
        EXPECT_EQ(request, "01 03 00 00 00 18 45 c0");
    }

    session_->ChooseMode(OutputMode::Auto);
    Run(100);
    session_->SetSensorOutputRate(5);
    Run(1000);
    EXPECT_EQ(heard_.events.back(), "completed 0 5");
    EXPECT_EQ(sensor_->settings().outputRate, 100);
    EXPECT_FALSE(session_->pollingActive());
}

// The port cannot be opened again at the acknowledged baud rate: the connection closes
// and says so, and the command still counts as done on the sensor's side.
TEST_F(SessionTest, ReopenFailureAfterBaudAcknowledgement) {
    Make(SensorAt(kTazu68, kVT5300));
    Connect();
    Run(1000);
    session_->SetSensorBaud(3);
    sensor_->refuseOpen = true;
    Run(1000);
    EXPECT_FALSE(session_->IsOpen());
    EXPECT_FALSE(session_->pollingActive());
    const std::vector<std::string> tail(heard_.events.end() - 2, heard_.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"reopen failed: no such device", "completed 2 3"}));
}

// A device that goes away is said once; with reopening on it is tried every period and
// detection starts afresh once it is back. Without, it stays closed.
TEST_F(SessionTest, LostDeviceTriedAgainWhenAsked) {
    Make(SensorAt(kModbus03, kVT5300));
    session_->SetReopenPeriod(milliseconds(2000));
    Connect();
    Run(1000);
    sensor_->refuseOpen = true;
    sensor_->Unplug();
    const size_t sent = sensor_->sent().size();
    Run(5000);
    EXPECT_EQ(sensor_->sent().size(), sent);
    EXPECT_EQ(heard_.events.back(), "lost: the device has disappeared");
    sensor_->refuseOpen = false;
    TickSeconds(2);
    EXPECT_EQ(heard_.events[heard_.events.size() - 4], "back");
    EXPECT_EQ(heard_.events.back(), "mode answer");
    EXPECT_TRUE(session_->pollingActive());
    EXPECT_EQ(SentTimes()[sent], 7000 + 300);  // back at 7000, probed 300 ms later

    session_->SetReopenPeriod(milliseconds(0));
    sensor_->Unplug();
    Run(10000);
    EXPECT_EQ(heard_.events.back(), "lost: the device has disappeared");
    EXPECT_FALSE(session_->IsOpen());
}

}  // namespace
}  // namespace velmora::test
