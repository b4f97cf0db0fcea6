// Mode detection, polling, the transmit gate and the traffic log, against a sensor on a
// pseudo-terminal.
#include <QComboBox>

#include "app/control_ids.h"
#include "app_fixture.h"
#include "protocol/crc16.h"
#include "scripted_sensor.h"

namespace velmora::test {
namespace {

using Mode = ScriptedSensor::Config::Mode;

std::string ConfigFor(int protocol, const char* model, const std::string& link) {
    return "[Config]\nMODEL=" + std::string(model) + "\nPROTOCOL=" + std::to_string(protocol) +
           "\nADDR=1\nCOM=1\nBAUD=2\nPARITY=0\n[Ports]\nCOM1=" + link + "\n";
}

struct AnswerCase {
    const char* name;
    int protocol;
    int model;
    const char* modelCode;
    std::vector<uint8_t> request;
};

std::vector<uint8_t> WithCrc(std::vector<uint8_t> frame) {
    const uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

const AnswerCase kAnswerCases[] = {
    {"Modbus03_VT5300", 1, 2, "VT5300", {0x01, 0x03, 0x00, 0x00, 0x00, 0x18, 0x45, 0xC0}},
    {"Modbus04_VT5100", 2, 0, "VT5100", WithCrc({0x01, 0x04, 0x00, 0x02, 0x00, 0x04})},
    {"Modbus03_VT5200", 1, 1, "VT5200", WithCrc({0x01, 0x03, 0x00, 0x02, 0x00, 0x04})},
    {"Tazu68_VT5400", 0, 3, "VT5400", {0x68, 0x04, 0x01, 0x18, 0x1D}},
    {"Tazu68_VT5100", 0, 0, "VT5100", {0x68, 0x04, 0x01, 0x04, 0x09}},
};

class AnswerOutputTest : public AppTest, public ::testing::WithParamInterface<AnswerCase> {};

// A sensor that only answers is detected by one probe and then polled every 200 ms with
// the request of its protocol and model.
TEST_P(AnswerOutputTest, DetectedAndPolledEvery200ms) {
    const AnswerCase& c = GetParam();
    const std::string link = LinkPath("answer");
    ScriptedSensor sensor({link, c.protocol, c.model, 1, Mode::Answer, 0});
    WriteConfig(ConfigFor(c.protocol, c.modelCode, link));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(dlg.portOpen());
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AnswerPolling; }));
    const size_t before = sensor.RequestCount();
    Pump(1200);
    const auto requests = sensor.Requests();
    const size_t polled = requests.size() - before;
    EXPECT_GE(polled, 4u);
    EXPECT_LE(polled, 8u);
    for (const auto& request : requests) {
        EXPECT_EQ(Hex(request.bytes), Hex(c.request));
    }
    EXPECT_GT(dlg.measurements().sampleStore.writeCursor(), 0);
    EXPECT_FALSE(dlg.workerSuspended());
}

INSTANTIATE_TEST_SUITE_P(Protocols, AnswerOutputTest, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A streaming sensor is taken as Auto-output after at most one probe; nothing is polled.
TEST_F(AppTest, AutoOutputDetectedWithAtMostOneProbe) {
    const std::string link = LinkPath("auto");
    ScriptedSensor sensor({link, 1, 2, 1, Mode::Auto, 100});
    WriteConfig(ConfigFor(1, "VT5300", link));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AutoOutput; }));
    Pump(1000);
    EXPECT_LE(sensor.RequestCount(), 1u);
    EXPECT_TRUE(dlg.workerSuspended());
    EXPECT_FALSE(dlg.pollingActive());
    EXPECT_EQ(dlg.outputMode(), 1);
    ASSERT_TRUE(WaitUntil([&] { return dlg.measuredRate() > 0; }, 3000));
}

// While polling, one request is outstanding at a time: a silent sensor gets the next
// request only after the previous one has timed out (300 ms).
TEST_F(AppTest, GateKeepsOneRequestOutstanding) {
    const std::string link = LinkPath("silent");
    ScriptedSensor sensor({link, 1, 2, 1, Mode::Silent, 0});
    WriteConfig(ConfigFor(1, "VT5300", link));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AnswerPolling; }));
    Pump(2000);
    const auto requests = sensor.Requests();
    ASSERT_GE(requests.size(), 4u);  // timed-out requests let the next ones through
    for (size_t i = 2; i < requests.size(); ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(
            requests[i].when - requests[i - 1].when);
        EXPECT_GE(gap.count(), 280) << "request " << i;
    }
}

// A baud change while connected reopens the port at the new rate and sends one read.
TEST_F(AppTest, BaudChangeReopensAndSendsOneRead) {
    const std::string link = LinkPath("baud");
    ScriptedSensor sensor({link, 1, 2, 1, Mode::Auto, 50});
    WriteConfig(ConfigFor(1, "VT5300", link));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AutoOutput; }));
    EXPECT_EQ(sensor.Baud(), 9600);
    const size_t before = sensor.RequestCount();
    auto* baud = qobject_cast<QComboBox*>(dlg.Control(kCtlBaud));
    baud->setCurrentIndex(5);
    emit baud->activated(5);
    ASSERT_TRUE(WaitUntil([&] { return sensor.RequestCount() == before + 1; }));
    EXPECT_EQ(sensor.Baud(), 115200);
    EXPECT_EQ(dlg.baudRate(), 115200);
    EXPECT_TRUE(dlg.portOpen());
    Pump(700);
    EXPECT_EQ(sensor.RequestCount(), before + 1);
    EXPECT_EQ(dlg.State(), DlgState::AutoOutput);
}

// The traffic box shows each frame sent and received as one line of hex bytes.
TEST_F(AppTest, TrafficLogTextAsLogged) {
    const std::string link = LinkPath("log");
    ScriptedSensor::Config config{link, 1, 2, 1, Mode::Answer, 0};
    ScriptedSensor sensor(config);
    WriteConfig(ConfigFor(1, "VT5300", link));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.logBox().Text().size() > 200; }));
    const std::string expected =
        "Tx: 01 03 00 00 00 18 45 c0 \r\nRx: " + Hex(ScriptedSensor::DataFrame(config, 1)) + "\r\n";
    EXPECT_EQ(dlg.logBox().Text().substr(0, expected.size()), expected);
}

}  // namespace
}  // namespace velmora::test
