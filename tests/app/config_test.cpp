// The device configuration buttons against velmora-sim: each command with its
// acknowledgement, the success message, and the sensor's change seen afterwards.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>
#include <algorithm>

#include "app/control_ids.h"
#include "app/velmora_app.h"
#include "app_fixture.h"

namespace velmora::test {
namespace {

// The tests work the configuration controls as a user would and check both ends of the line: the
// window's state, messages and stored settings, and the frames and log of a simulated sensor. A
// typical test starts the sensor, writes a config whose COM1 is the sensor's link, opens the
// window and waits until it is polling or receiving before it touches a control. Tables of cases
// carry the differences as data and small functions, so one test body serves several commands.
// Message boxes are collected in messages_, which lets the tests check their text, number and
// order.
void Select(CVelmoraDlg& dlg, int id, int index) {
    qobject_cast<QComboBox*>(dlg.Control(id))->setCurrentIndex(index);
}

void SetText(CVelmoraDlg& dlg, int id, const QString& text) {
    QWidget* control = dlg.Control(id);
    // The address controls are of two kinds. The cast gives null for anything but a combo box, and
    // the text then goes to a line edit.
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->setEditText(text);
    } else {
        qobject_cast<QLineEdit*>(control)->setText(text);
    }
}

// A click runs directly connected slots before it returns, so their effects can be checked on the
// next line. A disabled button ignores it.
void Click(CVelmoraDlg& dlg, int id) {
    qobject_cast<QPushButton*>(dlg.Control(id))->click();
}

// Counts lines that begin with the prefix: rfind starting at 0 can match nowhere but at the start.
// That lets a frame be given without its trailing checksum.
size_t CountStartingWith(const std::vector<std::string>& frames, const std::string& prefix) {
    return static_cast<size_t>(std::count_if(
        frames.begin(), frames.end(), [&](const auto& f) { return f.rfind(prefix, 0) == 0; }));
}

// BAUD and PARITY are list entries, not values: BAUD=2 opens the port at 9600. COM=1 selects the
// COM1 line of [Ports], which leads to the simulated sensor.
std::string SensorConfig(const std::string& link, int protocol) {
    return "[Config]\nLANGUAGE=EN\nMODEL=VT5300\nPROTOCOL=" + std::to_string(protocol) +
           "\nADDR=1\nCOM=1\nBAUD=2\nPARITY=0\n[Ports]\nCOM1=" + link + "\n";
}

// One configuration command with its way in and its expected effects. The test calls choose,
// clicks button, and calls after once the success message has come.
struct ConfigCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::vector<std::string> simOptions;
    int protocol;     // the tool's Protocol list entry
    bool autoOutput;  // the sensor streams; otherwise the tool polls
    int button;
    // Sets the control that the button reads its value from; Save has nothing to set.
    std::function<void(CVelmoraDlg&)> choose;
    // Matched as a prefix, so the Modbus entries leave out the CRC at the end.
    std::string firstFrame;  // what the button sends (hex)
    int timesSent;           // at least this often (Modbus writes go twice)
    // Text that must appear in the sensor's log, which proves that it applied the change and did
    // not merely acknowledge it.
    const char* sensorChange;
    // The tool's side afterwards, and what the sensor then receives or sends.
    std::function<void(CVelmoraDlg&, SimPeer&, const std::string& config)> after;
};

// The Modbus frames write a single register (function 06). The Tazu_68 frames end in a sum of the
// bytes after 68, cut to one byte: 05 + 01 + 0b + 03 = 14, and for address zero 05 + ff + 0f + 00
// = 113, sent as 13.
const ConfigCase kConfigCases[] = {
    {"ModbusBaud",
     {"--protocol", "Modbus03"},
     1,
     false,
     kCtlSetBaud,
     [](CVelmoraDlg& dlg) { Select(dlg, kCtlDeviceBaud, 3); },
     "01 06 00 12 00 a2",
     2,
     "change baud 19200",
     [](CVelmoraDlg& dlg, SimPeer& sim, const std::string&) {
         EXPECT_EQ(dlg.baudRate(), 19200);
         // The PC's own list must follow the device's, or it would show a rate the port no longer
         // uses.
         EXPECT_EQ(qobject_cast<QComboBox*>(dlg.Control(kCtlBaud))->currentIndex(), 3);
         EXPECT_TRUE(dlg.portOpen());
         // The reopened port polls on at the new rate.
         ASSERT_TRUE(WaitUntil([&] { return sim.LogHas("line 19200 N/E match"); }, 10000));
         // Counted after the sensor has seen the matching line, so the three further answers are
         // all sent at the new rate.
         const size_t sent = sim.Sent().size();
         EXPECT_TRUE(WaitUntil([&] { return sim.Sent().size() >= sent + 3; }, 10000));
     }},
    {"Modbus04Baud",
     {"--protocol", "Modbus04"},
     2,
     false,
     kCtlSetBaud,
     [](CVelmoraDlg& dlg) { Select(dlg, kCtlDeviceBaud, 4); },
     "01 06 00 12 00 a3",
     2,
     "change baud 38400",
     [](CVelmoraDlg& dlg, SimPeer& sim, const std::string&) {
         EXPECT_EQ(dlg.baudRate(), 38400);
         ASSERT_TRUE(WaitUntil([&] { return sim.LogHas("line 38400 N/E match"); }, 10000));
         const size_t sent = sim.Sent().size();
         EXPECT_TRUE(WaitUntil([&] { return sim.Sent().size() >= sent + 3; }, 10000));
     }},
    {"ModbusAddress",
     {"--protocol", "Modbus03"},
     1,
     false,
     kCtlSetAddress,
     [](CVelmoraDlg& dlg) { SetText(dlg, kCtlNewAddress, "5"); },
     "01 06 00 11 00 05",
     2,
     "change address 5",
     [](CVelmoraDlg& dlg, SimPeer& sim, const std::string& config) {
         // The tool must move to the new address together with the sensor, otherwise its next
         // polls would go unanswered.
         EXPECT_EQ(dlg.busAddress(), 5);
         EXPECT_EQ(qobject_cast<QComboBox*>(dlg.Control(kCtlAddress))->currentText(), "5");
         EXPECT_NE(config.find("ADDR=5"), std::string::npos);
         // Looks at what the sensor sends: read answers that carry address 5, so both ends have
         // moved.
         EXPECT_TRUE(
             WaitUntil([&] { return CountStartingWith(sim.Sent(), "05 03 30") >= 3; }, 10000));
     }},
    {"ModbusParity",
     {"--protocol", "Modbus03"},
     1,
     false,
     kCtlSetParity,
     [](CVelmoraDlg& dlg) { Select(dlg, kCtlDeviceParity, 2); },
     "01 06 00 09 00 02",
     2,
     "change parity O",
     [](CVelmoraDlg& dlg, SimPeer& sim, const std::string&) {
         EXPECT_EQ(dlg.parityLetter(), 'O');
         EXPECT_EQ(qobject_cast<QComboBox*>(dlg.Control(kCtlParity))->currentIndex(), 2);
         // The rate is still 9600; only the parity differs from the start.
         ASSERT_TRUE(WaitUntil([&] { return sim.LogHas("line 9600 O match"); }, 10000));
         const size_t sent = sim.Sent().size();
         EXPECT_TRUE(WaitUntil([&] { return sim.Sent().size() >= sent + 3; }, 10000));
     }},
    {"ModbusOutputRateAuto",
     {"--protocol", "Modbus03", "--mode", "auto", "--rate", "25"},
     1,
     true,
     kCtlSetOutputRate,
     [](CVelmoraDlg& dlg) { Select(dlg, kCtlOutputRate, 5); },
     "01 06 00 13 00 05",
     2,
     "change rate 100",
     [](CVelmoraDlg& dlg, SimPeer&, const std::string&) {
         EXPECT_EQ(dlg.outputMode(), OutputMode::Auto);
         // The stream starts at 25 Hz, so 80 cannot be reached without the change to 100 Hz. The
         // margin of a fifth allows for a loaded machine.
         EXPECT_TRUE(WaitUntil([&] { return dlg.measuredRate() >= 80; }, 10000))
             << dlg.measuredRate();
     }},
    // Entry 0 while polling: the tool stops polling and follows the sensor's own output.
    {"ModbusOutputRateZeroWhilePolling",
     {"--protocol", "Modbus03"},
     1,
     false,
     kCtlSetOutputRate,
     [](CVelmoraDlg& dlg) { Select(dlg, kCtlOutputRate, 0); },
     "01 06 00 13 00 00",
     2,
     "change rate 0",
     [](CVelmoraDlg& dlg, SimPeer& sim, const std::string&) {
         EXPECT_EQ(dlg.outputMode(), OutputMode::Auto);
         EXPECT_TRUE(dlg.workerSuspended());
         EXPECT_FALSE(dlg.pollingActive());
         // Counted once polling has stopped; an unchanged count after half a second shows that no
         // poll is still on its way.
         const size_t received = sim.ReceivedCount();
         Pump(500);
         EXPECT_EQ(sim.ReceivedCount(), received);
     }},
    {"TazuBaud",
     {"--protocol", "Tazu_68"},
     0,
     false,
     kCtlSetBaud,
     [](CVelmoraDlg& dlg) { Select(dlg, kCtlDeviceBaud, 3); },
     "68 05 01 0b 03 14",
     1,
     "change baud 19200",
     [](CVelmoraDlg& dlg, SimPeer& sim, const std::string&) {
         EXPECT_EQ(dlg.baudRate(), 19200);
         ASSERT_TRUE(WaitUntil([&] { return sim.LogHas("line 19200 N/E match"); }, 10000));
         const size_t sent = sim.Sent().size();
         EXPECT_TRUE(WaitUntil([&] { return sim.Sent().size() >= sent + 3; }, 10000));
     }},
    {"TazuAddress",
     {"--protocol", "Tazu_68"},
     0,
     false,
     kCtlSetAddress,
     [](CVelmoraDlg& dlg) { SetText(dlg, kCtlNewAddress, "7"); },
     "68 05 01 0f 07 1c",
     1,
     "change address 7",
     [](CVelmoraDlg& dlg, SimPeer& sim, const std::string& config) {
         EXPECT_EQ(dlg.busAddress(), 7);
         EXPECT_NE(config.find("ADDR=7"), std::string::npos);
         // Looks at what the sensor receives: polls that carry address 7 in their third byte.
         EXPECT_TRUE(WaitUntil(
             [&] { return CountStartingWith(sim.Received(), "68 04 07 18") >= 3; }, 10000));
     }},
    {"TazuAddressZero",
     {"--protocol", "Tazu_68"},
     0,
     false,
     kCtlSetAddress,
     [](CVelmoraDlg& dlg) { SetText(dlg, kCtlNewAddress, "0"); },
     "68 05 ff 0f 00 13",
     1,
     "change address 0",
     [](CVelmoraDlg& dlg, SimPeer& sim, const std::string&) {
         EXPECT_EQ(dlg.busAddress(), 0);
         // The command itself went out with ff in the address byte, but the polls after it must
         // carry the new address 00.
         EXPECT_TRUE(WaitUntil(
             [&] { return CountStartingWith(sim.Received(), "68 04 00 18") >= 3; }, 10000));
     }},
    {"TazuOutputRateAuto",
     {"--protocol", "Tazu_68", "--mode", "auto", "--rate", "25"},
     0,
     true,
     kCtlSetOutputRate,
     [](CVelmoraDlg& dlg) { Select(dlg, kCtlOutputRate, 9); },
     "68 05 01 0c 09 1b",
     1,
     "change rate 300",
     [](CVelmoraDlg& dlg, SimPeer&, const std::string&) {
         // The same margin as with Modbus: at least 240 of the 300 Hz chosen, coming from 25.
         EXPECT_TRUE(WaitUntil([&] { return dlg.measuredRate() >= 240; }, 10000))
             << dlg.measuredRate();
     }},
    {"TazuSave",
     {"--protocol", "Tazu_68"},
     0,
     false,
     kCtlSave,
     [](CVelmoraDlg&) {},
     "68 04 01 53 58",
     1,
     "change save",
     [](CVelmoraDlg&, SimPeer& sim, const std::string&) {
         // Polling goes on after the acknowledgement.
         const size_t sent = sim.Sent().size();
         EXPECT_TRUE(WaitUntil([&] { return sim.Sent().size() >= sent + 3; }, 10000));
     }},
};

class ConfigCommandTest : public AppTest, public ::testing::WithParamInterface<ConfigCase> {};

// Follows one command from the click to the sensor's log. The line must be working before the
// click, so that a missing message is the command's failure and not the connection's.
TEST_P(ConfigCommandTest, AcknowledgedAppliedAndReported) {
    const ConfigCase& c = GetParam();
    auto sim = StartSim("sensor", c.simOptions);
    WriteConfig(SensorConfig(LinkPath("sensor"), c.protocol));
    CVelmoraDlg& dlg = OpenWindow();
    // A streaming sensor settles in AutoOutput, one that has to be asked in AnswerPolling; the
    // command is given in that state.
    const DlgState settled = c.autoOutput ? DlgState::AutoOutput : DlgState::AnswerPolling;
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == settled; }, 10000));
    // Two frames from the sensor show that data really flows.
    ASSERT_TRUE(WaitUntil([&] { return sim->Sent().size() >= 2; }, 10000));
    c.choose(dlg);
    Click(dlg, c.button);
    ASSERT_TRUE(WaitUntil([&] { return !messages_.empty(); }, 10000)) << "no success message";
    // Stops the test if there is more than one message, and shows the last one as the likely
    // reason.
    ASSERT_EQ(messages_.size(), 1u) << messages_.back().text.toStdString();
    EXPECT_EQ(messages_[0].text, "Operation successful !");
    EXPECT_EQ(messages_[0].caption, "Message");
    // Zero means that no command is waiting for an acknowledgement.
    EXPECT_EQ(dlg.config().pendingConfig(), 0);
    EXPECT_TRUE(sim->LogHas(c.sensorChange));
    // At least, not exactly, because a command may be repeated until it is acknowledged.
    EXPECT_GE(CountStartingWith(sim->Received(), c.firstFrame), static_cast<size_t>(c.timesSent));
    // An ASSERT that fails inside this function leaves only that function, so the checks below
    // still run and the log is still printed.
    c.after(dlg, *sim, ReadConfig());
    // Checked again after the waiting: a Modbus write goes out twice, and its second
    // acknowledgement must not bring a second message.
    EXPECT_EQ(messages_.size(), 1u);
    // The sensor's log is printed on failure only, since it tells which side went wrong.
    if (HasFailure()) {
        for (const std::string& line : sim->LogLines()) {
            std::cerr << "sensor: " << line << "\n";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ConfigCommandTest, ::testing::ValuesIn(kConfigCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A new line setting that works is stored at once, so the next start opens with it:
// after an acknowledged Set baud or Set parity, and after the PC list changes while
// connected (the sensor is then silent until it follows, but the choice is the user's).
struct RestartCase {
    const char* name;
    // Changes the line setting in the first window; it gets the messages so that it can wait for
    // an acknowledgement.
    std::function<void(CVelmoraDlg&, std::vector<UserMessage>&)> change;
    // The list entries expected in the config file, which also index the tables of rates and
    // letters.
    int baudIndex;
    int parityIndex;
    // False where the PC's side alone changes: the sensor stays at its old rate and cannot be
    // expected to answer.
    bool sensorFollows;
};

const RestartCase kRestartCases[] = {
    {"SetBaud",
     [](CVelmoraDlg& dlg, std::vector<UserMessage>& messages) {
         Select(dlg, kCtlDeviceBaud, 3);
         Click(dlg, kCtlSetBaud);
         // The message comes after the acknowledgement, so the new setting is in use before the
         // window is closed.
         ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }, 10000));
     },
     3, 0, true},
    {"SetParity",
     [](CVelmoraDlg& dlg, std::vector<UserMessage>& messages) {
         Select(dlg, kCtlDeviceParity, 2);
         Click(dlg, kCtlSetParity);
         ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }, 10000));
     },
     2, 2, true},
    {"PcBaudList",
     [](CVelmoraDlg& dlg, std::vector<UserMessage>&) {
         auto* baud = qobject_cast<QComboBox*>(dlg.Control(kCtlBaud));
         baud->setCurrentIndex(4);
         // Changing the index in code does not emit activated, which Qt keeps for the user's own
         // choice, so the test sends it by hand. The index is set first, so that the list already
         // shows the entry.
         emit baud->activated(4);
     },
     4, 0, false},
};

class RestartTest : public AppTest, public ::testing::WithParamInterface<RestartCase> {};

// Two windows are opened one after the other on the same config and the same running sensor; what
// the second one knows of the change comes from the file.
TEST_P(RestartTest, NextStartOpensAtTheNewLineSetting) {
    const RestartCase& c = GetParam();
    auto sim = StartSim("sensor", {"--protocol", "Modbus03"});
    WriteConfig(SensorConfig(LinkPath("sensor"), 1));
    CVelmoraDlg& first = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return first.State() == DlgState::AnswerPolling; }, 10000));
    c.change(first, messages_);
    // The setting has to have worked, with the port open, for the rest to mean anything.
    ASSERT_TRUE(first.portOpen());
    CloseWindow();

    const CIniFile settings(ConfigPath());
    // The default of -1 is no list entry, so a key that was not stored fails here as well.
    EXPECT_EQ(settings.GetInt("BAUD", -1), c.baudIndex);
    EXPECT_EQ(settings.GetInt("PARITY", -1), c.parityIndex);
    // Taken before the second window opens, so the answers counted later are those to the
    // restarted tool.
    const size_t sentBefore = sim->Sent().size();
    CVelmoraDlg& next = OpenWindow();
    ASSERT_TRUE(next.portOpen());
    EXPECT_EQ(next.baudRate(), kBaudRates[c.baudIndex]);
    EXPECT_EQ(next.parityLetter(), kParityLetters[c.parityIndex]);
    if (c.sensorFollows) {
        // The sensor answers the restarted tool.
        EXPECT_TRUE(WaitUntil([&] { return sim->Sent().size() >= sentBefore + 3; }, 10000));
    }
}

INSTANTIATE_TEST_SUITE_P(LineSettings, RestartTest, ::testing::ValuesIn(kRestartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A sensor that takes no configuration command: the command is repeated for about two
// seconds, then given up with one message naming it, and polling goes on; Save reaches
// the line a few times at most.
struct UnansweredCase {
    const char* name;
    const char* protocol;
    int protocolIndex;
    int button;
    std::function<void(CVelmoraDlg&)> choose;
    // The frame as hex text; the test puts "ignore config " before it to find the line in the
    // sensor's log.
    const char* command;  // as the sensor logs it
    // Upper limit on how often the command may reach the sensor. Save has the tool's own limit,
    // the address command a looser bound of 20.
    size_t mostSends;
    const char* message;
};

const UnansweredCase kUnansweredCases[] = {
    {"TazuSave", "Tazu_68", 0, kCtlSave, [](CVelmoraDlg&) {}, "68 04 01 53 58",
     static_cast<size_t>(ConfigCommands::kSaveSendLimit),
     "The sensor did not answer the command \"Save\"."},
    {"ModbusAddress", "Modbus03", 1, kCtlSetAddress,
     [](CVelmoraDlg& dlg) { SetText(dlg, kCtlNewAddress, "5"); }, "01 06 00 11 00 05", 20,
     "The sensor did not answer the command \"Set address\"."},
};

class UnansweredCommandTest : public AppTest,
                              public ::testing::WithParamInterface<UnansweredCase> {};

// Checks the time until the tool gives up, the number of sends and the single message, then that
// polling is undisturbed.
TEST_P(UnansweredCommandTest, GivenUpOnceAndPollingResumes) {
    const UnansweredCase& c = GetParam();
    // With this option the sensor still answers polls but takes no configuration command, so
    // silence concerns the command alone.
    auto sim = StartSim("sensor", {"--protocol", c.protocol, "--ignore-config"});
    WriteConfig(SensorConfig(LinkPath("sensor"), c.protocolIndex));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AnswerPolling; }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return sim->Sent().size() >= 2; }, 10000));
    // Counts in the sensor's log and not in the tool, so it tells how often the command really
    // arrived.
    const auto ignored = [&] {
        return CountStartingWith(sim->LogLines(), std::string("ignore config ") + c.command);
    };
    c.choose(dlg);
    // Taken before the click, so the measured time cannot come out shorter than the real one.
    const auto clicked = std::chrono::steady_clock::now();
    Click(dlg, c.button);
    ASSERT_TRUE(WaitUntil([&] { return !messages_.empty(); }, 10000));
    // Slightly under two seconds to allow for timer tolerance; a tool that gave up at the first
    // missing answer would fail here.
    EXPECT_GE(std::chrono::steady_clock::now() - clicked, std::chrono::milliseconds(1900));
    EXPECT_EQ(messages_[0].text.toStdString(), c.message);
    EXPECT_EQ(messages_[0].caption, "Message");
    EXPECT_EQ(dlg.config().pendingConfig(), 0);
    // Kept for the comparison after polling has resumed, when a further send would raise the
    // count.
    const size_t sends = ignored();
    EXPECT_GE(sends, 1u);
    EXPECT_LE(sends, c.mostSends);
    // Polling goes on, without the command and without a second message.
    const size_t answered = sim->Sent().size();
    // Five more answers leave enough time for a late repeat or a second message to show.
    EXPECT_TRUE(WaitUntil([&] { return sim->Sent().size() >= answered + 5; }, 10000));
    EXPECT_EQ(ignored(), sends);
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(dlg.State(), DlgState::AnswerPolling);
}

INSTANTIATE_TEST_SUITE_P(Commands, UnansweredCommandTest, ::testing::ValuesIn(kUnansweredCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In Answer-output Set output rate only changes the tool's own polling period: nothing
// goes to the sensor and no message is shown.
TEST_F(AppTest, OutputRateWhilePollingSetsThePollPeriod) {
    auto sim = StartSim("sensor", {"--protocol", "Modbus03"});
    WriteConfig(SensorConfig(LinkPath("sensor"), 1));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AnswerPolling; }, 10000));
    Select(dlg, kCtlOutputRate, 9);  // 300 Hz
    Click(dlg, kCtlSetOutputRate);
    // 1000 ms / 300 Hz is 3.33, which becomes a whole 3 ms.
    EXPECT_EQ(dlg.pollPeriodMs(), 3);
    EXPECT_TRUE(dlg.pollingActive());
    EXPECT_EQ(dlg.outputMode(), OutputMode::Answer);
    EXPECT_EQ(dlg.config().pendingConfig(), 0);
    const size_t received = sim->ReceivedCount();
    // Fifty more polls show that the new period is in use and give a stray write time to arrive
    // before the next check.
    ASSERT_TRUE(WaitUntil([&] { return sim->ReceivedCount() >= received + 50; }, 10000));
    // Function 06 is the Modbus register write; polls are reads and do not begin like this.
    EXPECT_EQ(CountStartingWith(sim->Received(), "01 06"), 0u);
    EXPECT_TRUE(messages_.empty());
}

// The port cannot be opened again at the new baud rate: the connection closes, the user
// is told, and the success message follows.
TEST_F(AppTest, ReopenFailureAfterBaudAcknowledgement) {
    auto sim = StartSim("sensor", {"--protocol", "Tazu_68"});
    WriteConfig(SensorConfig(LinkPath("sensor"), 0));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AnswerPolling; }, 10000));
    Select(dlg, kCtlDeviceBaud, 3);
    Click(dlg, kCtlSetBaud);
    // Before the acknowledgement is handled, the device's path goes away.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(LinkPath("sensor"))));
    // Both messages must be there before they are indexed, and their order matters: the failed
    // reopening first, then the success.
    ASSERT_TRUE(WaitUntil([&] { return messages_.size() >= 2; }, 10000));
    // The fixed English text, then the device and the reason.
    EXPECT_EQ(messages_[0].text.toStdString(),
              "Serial port open failed: " + LinkPath("sensor") + ": no such device.");
    EXPECT_EQ(messages_[0].caption, "Message");
    EXPECT_EQ(messages_[0].icon, QMessageBox::Warning);
    // The sensor did take the new rate, so the command counts as successful although the
    // connection is lost.
    EXPECT_EQ(messages_[1].text, "Operation successful !");
    EXPECT_FALSE(dlg.portOpen());
    EXPECT_EQ(dlg.State(), DlgState::Idle);
    // With the port closed nothing may go on polling.
    EXPECT_TRUE(dlg.workerSuspended());
}

// Set address with a value of 255 or more, or with text that is no number, says so and
// sends nothing.
class InvalidAddressTest : public AppTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(InvalidAddressTest, SaysInvalidAddress) {
    auto sim = StartSim("sensor", {"--protocol", "Modbus03"});
    WriteConfig(SensorConfig(LinkPath("sensor"), 1));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AnswerPolling; }, 10000));
    SetText(dlg, kCtlNewAddress, QString::fromUtf8(GetParam()));
    Click(dlg, kCtlSetAddress);
    // Checked without waiting, as the text is refused during the click.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Invalid address");
    EXPECT_EQ(messages_[0].caption, "Message");
    EXPECT_EQ(dlg.config().pendingConfig(), 0);
    // Gives a frame sent by mistake time to reach the sensor.
    Pump(300);
    EXPECT_EQ(CountStartingWith(sim->Received(), "01 06"), 0u);
    // The address in use is untouched, so polling continues to reach the sensor.
    EXPECT_EQ(dlg.busAddress(), 1);
}

// 255 is the lowest number refused. "1x" shows that a leading digit is not enough, and "-3" and
// the empty text must not pass as numbers either.
INSTANTIATE_TEST_SUITE_P(Texts, InvalidAddressTest,
                         ::testing::Values("255", "999", "abc", "", "1x", "-3"));

TEST_F(AppTest, InvalidAddressInChinese) {
    QTranslator translator;
    // The translation is installed before the window is built, so that its texts are already in
    // Chinese.
    ASSERT_TRUE(InstallLanguage(0, translator));
    CVelmoraDlg& dlg = OpenWindow(0);
    // No sensor is started: the refusal does not depend on a connection.
    SetText(dlg, kCtlNewAddress, "256");
    Click(dlg, kCtlSetAddress);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, QString::fromUtf8("地址无效"));
    // The caption stays English even when the text is translated.
    EXPECT_EQ(messages_[0].caption, "Message");
}

// The Protocol list offers Save with Tazu_68 and Set parity with Modbus.
TEST_F(AppTest, ProtocolListShowsItsButtons) {
    WriteConfig("[Config]\nPROTOCOL=0\n");
    CVelmoraDlg& dlg = OpenWindow();
    auto* protocols = qobject_cast<QComboBox*>(dlg.Control(kCtlProtocol));
    // The last row goes back to the first protocol, so a button hidden by Modbus must also come
    // back and not just start out visible.
    struct {
        int index;
        bool save;
        bool parity;
    } const kCases[] = {{0, true, false}, {1, false, true}, {2, false, true}, {0, true, false}};
    for (const auto& c : kCases) {
        protocols->setCurrentIndex(c.index);
        // Sent by hand, since setting the index in code does not count as the user's choice.
        emit protocols->activated(c.index);
        EXPECT_EQ(dlg.Control(kCtlSave)->isVisible(), c.save) << c.index;
        // The button, its list and the caption belong together; one left behind would offer a
        // setting the protocol lacks.
        for (int id : {kCtlSetParity, kCtlDeviceParity, kCtlDeviceParityCaption}) {
            EXPECT_EQ(dlg.Control(id)->isVisible(), c.parity) << c.index << " " << id;
        }
    }
}

}  // namespace
}  // namespace velmora::test
