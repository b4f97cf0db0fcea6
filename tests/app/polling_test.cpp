// Mode detection, polling, the transmit gate and the traffic log, against velmora-sim.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "app/control_ids.h"
#include "app_fixture.h"
#include "protocol/crc16.h"

namespace velmora::test {
namespace {

std::string ConfigFor(int protocol, const char* model, const std::string& link) {
    return "[Config]\nMODEL=" + std::string(model) + "\nPROTOCOL=" + std::to_string(protocol) +
           "\nADDR=1\nCOM=1\nBAUD=2\nPARITY=0\n[Ports]\nCOM1=" + link + "\n";
}

std::vector<uint8_t> WithCrc(std::vector<uint8_t> frame) {
    const uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

struct AnswerCase {
    const char* name;
    int protocol;
    const char* protocolName;
    const char* model;
    std::vector<uint8_t> request;
};

const AnswerCase kAnswerCases[] = {
    {"Modbus03_VT5300", 1, "Modbus03", "VT5300", {0x01, 0x03, 0x00, 0x00, 0x00, 0x18, 0x45, 0xC0}},
    {"Modbus04_VT5400", 2, "Modbus04", "VT5400", WithCrc({0x01, 0x04, 0x00, 0x00, 0x00, 0x18})},
    {"Modbus04_VT5100", 2, "Modbus04", "VT5100", WithCrc({0x01, 0x04, 0x00, 0x02, 0x00, 0x04})},
    {"Modbus03_VT5200", 1, "Modbus03", "VT5200", WithCrc({0x01, 0x03, 0x00, 0x02, 0x00, 0x04})},
    {"Tazu68_VT5300", 0, "Tazu_68", "VT5300", {0x68, 0x04, 0x01, 0x18, 0x1D}},
    {"Tazu68_VT5100", 0, "Tazu_68", "VT5100", {0x68, 0x04, 0x01, 0x04, 0x09}},
};

class AnswerOutputTest : public AppTest, public ::testing::WithParamInterface<AnswerCase> {};

// A sensor that only answers is detected by one probe and then polled with the request of
// its protocol and model; every answer is counted. (The 200 ms period itself is checked in
// virtual time by the session's tests.)
TEST_P(AnswerOutputTest, DetectedAndPolledWithItsRequest) {
    const AnswerCase& c = GetParam();
    auto sim =
        StartSim("answer", {"--protocol", c.protocolName, "--model", c.model, "--mode", "answer"});
    WriteConfig(ConfigFor(c.protocol, c.model, LinkPath("answer")));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(dlg.portOpen());
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AnswerPolling; }));
    const size_t before = sim->ReceivedCount();
    ASSERT_TRUE(WaitUntil([&] { return sim->ReceivedCount() >= before + 4; }, 5000));
    const std::vector<std::string> requests = sim->Received();
    for (const std::string& request : requests) {
        EXPECT_EQ(request, Hex(c.request));
    }
    EXPECT_GE(sim->Sent().size(), requests.size() - 1);
    EXPECT_FALSE(dlg.workerSuspended());
    EXPECT_EQ(dlg.outputMode(), OutputMode::Answer);
    ASSERT_TRUE(WaitUntil([&] { return dlg.measuredRate() >= 3; }, 3000));
    EXPECT_EQ(dlg.link().missCountText, "0");
}

INSTANTIATE_TEST_SUITE_P(Protocols, AnswerOutputTest, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A streaming sensor is taken as Auto-output after at most one probe; nothing is polled,
// and the measured rate follows the sensor's.
TEST_F(AppTest, AutoOutputDetectedWithAtMostOneProbe) {
    auto sim = StartSim("auto", {"--protocol", "Modbus03", "--mode", "auto", "--rate", "100"});
    WriteConfig(ConfigFor(1, "VT5300", LinkPath("auto")));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AutoOutput; }));
    EXPECT_LE(sim->ReceivedCount(), 1u);
    EXPECT_TRUE(dlg.workerSuspended());
    EXPECT_FALSE(dlg.pollingActive());
    EXPECT_EQ(qobject_cast<QComboBox*>(dlg.Control(kCtlMode))->currentIndex(), 1);
    ASSERT_TRUE(WaitUntil([&] { return dlg.measuredRate() == 100; }, 5000));
    EXPECT_LE(sim->ReceivedCount(), 1u);
    EXPECT_EQ(qobject_cast<QLabel*>(dlg.Control(kCtlRate))->text(), "100");
    EXPECT_EQ(qobject_cast<QLabel*>(dlg.Control(kCtlMissCount))->text(), "0");
    EXPECT_EQ(qobject_cast<QLabel*>(dlg.Control(kCtlModeLabel))->text(), "Auto-output:");
}

// The Mode list: Auto-output stops the polling at once; Answer-output alone does not start
// it again; Connect does (every 100 ms, checked in virtual time by the session's tests).
TEST_F(AppTest, ModeListAndConnectSteerThePolling) {
    auto sim = StartSim("modes", {"--protocol", "Modbus03", "--mode", "answer"});
    WriteConfig(ConfigFor(1, "VT5300", LinkPath("modes")));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AnswerPolling; }));
    auto* mode = qobject_cast<QComboBox*>(dlg.Control(kCtlMode));
    mode->setCurrentIndex(1);
    emit mode->activated(1);
    EXPECT_EQ(dlg.State(), DlgState::AutoOutput);
    EXPECT_TRUE(dlg.workerSuspended());
    Pump(100);  // a reply under way arrives
    const size_t stopped = sim->ReceivedCount();
    Pump(600);
    EXPECT_EQ(sim->ReceivedCount(), stopped);
    mode->setCurrentIndex(0);
    emit mode->activated(0);
    EXPECT_EQ(dlg.outputMode(), OutputMode::Answer);
    EXPECT_EQ(qobject_cast<QLabel*>(dlg.Control(kCtlModeLabel))->text(), "Answer-output:");
    Pump(500);
    EXPECT_EQ(sim->ReceivedCount(), stopped);
    qobject_cast<QPushButton*>(dlg.Control(kCtlConnect))->click();
    EXPECT_EQ(dlg.State(), DlgState::AnswerPolling);
    EXPECT_TRUE(WaitUntil([&] { return sim->ReceivedCount() >= stopped + 3; }, 5000));
    EXPECT_EQ(dlg.settings().GetString("ADDR"), "1");
}

// A sensor that never answers is asked again after each time-out, and every request sent
// is in the traffic box once. (That one request is outstanding at a time, the next only
// after the 300 ms time-out, is checked in virtual time by the session's tests.)
TEST_F(AppTest, UnansweredRequestsAreAskedAgainAndLogged) {
    auto sim = StartSim("silent", {"--protocol", "Modbus03", "--mode", "answer", "--drop", "1"});
    WriteConfig(ConfigFor(1, "VT5300", LinkPath("silent")));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AnswerPolling; }));
    const size_t before = sim->ReceivedCount();
    ASSERT_TRUE(WaitUntil([&] { return sim->ReceivedCount() >= before + 4; }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return dlg.link().trafficLog.Empty(); }, 1000));
    size_t logged = 0;
    for (size_t at = dlg.logBox().Text().find("Tx: "); at != std::string::npos;
         at = dlg.logBox().Text().find("Tx: ", at + 1)) {
        ++logged;
    }
    EXPECT_EQ(logged, sim->ReceivedCount());
}

// A baud change while connected reopens the port at the new rate and sends one read.
TEST_F(AppTest, BaudChangeReopensAndSendsOneRead) {
    auto sim = StartSim("baud", {"--protocol", "Modbus03", "--mode", "auto", "--rate", "50"});
    WriteConfig(ConfigFor(1, "VT5300", LinkPath("baud")));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AutoOutput; }));
    ASSERT_TRUE(WaitUntil([&] { return sim->LogHas("line 9600"); }));
    const size_t before = sim->ReceivedCount();
    auto* baud = qobject_cast<QComboBox*>(dlg.Control(kCtlBaud));
    baud->setCurrentIndex(5);
    emit baud->activated(5);
    EXPECT_EQ(dlg.baudRate(), 115200);
    EXPECT_TRUE(dlg.portOpen());
    ASSERT_TRUE(WaitUntil([&] { return sim->ReceivedCount() == before + 1; }));
    EXPECT_TRUE(WaitUntil([&] { return sim->LogHas("line 115200"); }));
    Pump(700);
    EXPECT_EQ(sim->ReceivedCount(), before + 1);
    EXPECT_EQ(dlg.State(), DlgState::AutoOutput);
    EXPECT_TRUE(dlg.timerActive(kTimerDisplay));
}

// A "VT5100" sensor that answers the 4-register read as a standard device (8 data bytes,
// too short for the byte positions): each reply raises Miscount by one and nothing is
// published, so the user sees replies arrive and fail.
TEST_F(AppTest, ShortBasicRepliesCountInMiscount) {
    auto sim =
        StartSim("short", {"--protocol", "Modbus03", "--model", "VT5100", "--layout", "registers"});
    WriteConfig(ConfigFor(1, "VT5100", LinkPath("short")));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AnswerPolling; }));
    ASSERT_TRUE(WaitUntil([&] { return sim->Sent().size() >= 5; }));
    // Every reply the sensor sent has reached the window; the next rate tick shows them
    // all (the tick after it, with no reply at all, clears the count).
    ASSERT_TRUE(sim->Freeze());
    const std::vector<std::string> replies = sim->Sent();
    auto* miscount = qobject_cast<QLabel*>(dlg.Control(kCtlMissCount));
    EXPECT_TRUE(
        WaitUntil([&] { return miscount->text() == QString::number(replies.size()); }, 3000))
        << miscount->text().toStdString() << " of " << replies.size();
    EXPECT_EQ(replies.back().substr(0, 8), "01 03 08");
    EXPECT_EQ(dlg.measurements().sampleStore.writeCursor(), 0);
}

// The traffic box shows each frame sent and received as one line of hex bytes.
TEST_F(AppTest, TrafficLogTextAsLogged) {
    auto sim = StartSim("log", {"--protocol", "Modbus03", "--model", "VT5300"});
    WriteConfig(ConfigFor(1, "VT5300", LinkPath("log")));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.logBox().Text().size() > 400; }));
    const std::vector<std::string> replies = sim->Sent();
    ASSERT_GE(replies.size(), 1u);
    const std::string expected =
        "Tx: 01 03 00 00 00 18 45 c0 \r\nRx: " + replies[0] + " \r\nTx: 01 03 00 00 00 18 45 c0 ";
    EXPECT_EQ(dlg.logBox().Text().substr(0, expected.size()), expected);
}

}  // namespace
}  // namespace velmora::test
