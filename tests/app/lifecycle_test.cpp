// Closing the window, the unplugged adapter, and the bus address field.
#include <sys/stat.h>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <csignal>

#include "app/control_ids.h"
#include "app_fixture.h"

namespace velmora::test {
namespace {

std::string PollingConfig(const std::string& link) {
    return "[Config]\nMODEL=VT5300\nPROTOCOL=1\nADDR=1\nCOM=1\nBAUD=2\n[Ports]\nCOM1=" + link +
           "\n";
}

// The adapter is pulled while polling: the connection closes the orderly way, the user
// is told once, the process goes idle, and opening again works once the device is back.
TEST_F(AppTest, UnplugClosesOnceStaysIdleAndReopens) {
    const std::string link = LinkPath("unplug");
    auto sim = StartSim("unplug", {});
    WriteConfig(PollingConfig(link));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AnswerPolling; }));
    dlg.activateWindow();
    dlg.Control(kCtlSetBaud)->setFocus();  // where the user last was
    sim->Kill();
    ASSERT_TRUE(WaitUntil([&] { return !dlg.portOpen() && !messages_.empty(); }));
    // After the message, Enter or Space opens the port again.
    EXPECT_EQ(dlg.focusWidget(), dlg.Control(kCtlOpen));
    const double cpuBefore = ProcessCpuSeconds();
    Pump(1000);
    const double cpuUsed = ProcessCpuSeconds() - cpuBefore;
    EXPECT_LT(cpuUsed, 0.3) << "CPU seconds used in one second after the unplug";
    ASSERT_EQ(messages_.size(), 1u);
    // Our own words; never a stale reason of an earlier system call.
    EXPECT_EQ(messages_[0].text.toStdString(),
              "The connection to COM1 (" + link + ") has been closed: the device has disappeared.");
    EXPECT_EQ(messages_[0].caption, "Message");
    EXPECT_EQ(dlg.State(), DlgState::Idle);
    EXPECT_FALSE(dlg.pollingActive());
    EXPECT_TRUE(dlg.workerSuspended());
    EXPECT_EQ(qobject_cast<QPushButton*>(dlg.Control(kCtlOpen))->text(), "Open");

    sim = StartSim("unplug", {});
    qobject_cast<QPushButton*>(dlg.Control(kCtlOpen))->click();
    ASSERT_TRUE(dlg.portOpen());
    ASSERT_TRUE(WaitUntil([&] { return sim->ReceivedCount() >= 3; }));
    EXPECT_EQ(messages_.size(), 1u);
}

// Open while connected closes the port: timers 0, 1 and 4 stop, the rate and spectrum
// timers go on; opening again restarts the detection.
TEST_F(AppTest, CloseStopsConnectionTimersOnly) {
    auto sim = StartSim("close", {"--mode", "auto", "--rate", "50"});
    WriteConfig(PollingConfig(LinkPath("close")));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(dlg.portOpen());
    EXPECT_TRUE(dlg.timerActive(kTimerModeDetect));
    auto* open = qobject_cast<QPushButton*>(dlg.Control(kCtlOpen));
    open->click();
    EXPECT_FALSE(dlg.portOpen());
    EXPECT_EQ(open->text(), "Open");
    for (int id : {kTimerModeDetect, kTimerDisplay, kTimerLogFlush}) {
        EXPECT_FALSE(dlg.timerActive(id)) << "timer " << id;
    }
    EXPECT_TRUE(dlg.timerActive(kTimerRate));
    EXPECT_TRUE(dlg.timerActive(kTimerSpectrum));
    open->click();
    EXPECT_TRUE(dlg.portOpen());
    EXPECT_TRUE(dlg.timerActive(kTimerModeDetect));
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AutoOutput; }));
    EXPECT_TRUE(messages_.empty());
}

// Escape closes the window like its close box: the worker stops before the window goes
// and nothing more is sent; Enter does nothing.
TEST_F(AppTest, EscapeRunsTheOrderlyClose) {
    const std::string link = LinkPath("escape");
    auto sim = StartSim("escape", {});
    WriteConfig(PollingConfig(link));
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return dlg.State() == DlgState::AnswerPolling; }));
    for (int id : {static_cast<int>(kCtlOpen), static_cast<int>(kCtlAddress)}) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(dlg.Control(id), &enter);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &enter);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.portOpen());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.State(), DlgState::Closing);
    EXPECT_FALSE(dlg.portOpen());
    const size_t sent = sim->ReceivedCount();
    Pump(600);
    EXPECT_EQ(sim->ReceivedCount(), sent);
}

class SignalTest : public AppTest, public ::testing::WithParamInterface<int> {};

// The program closes the orderly way on SIGTERM and SIGINT, quickly and with exit code 0.
TEST_P(SignalTest, ClosesWithinTwoSeconds) {
    const std::string link = LinkPath("sigterm");
    auto sim = StartSim("sigterm", {});
    WriteConfig(PollingConfig(link));
    QProcess velmora;
    StartVelmora(velmora);
    ASSERT_TRUE(velmora.waitForStarted(5000));
    ASSERT_TRUE(WaitUntil([&] { return sim->ReceivedCount() >= 3; }, 10000));
    const auto start = std::chrono::steady_clock::now();
    ::kill(static_cast<pid_t>(velmora.processId()), GetParam());
    ASSERT_TRUE(velmora.waitForFinished(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velmora.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

// --quit-after while start-up shows a message box (the saved port does not open): the
// run still ends on time, the orderly way: the picture is taken, exit code 0. A step
// that needs the window and was due meanwhile (Start) is dropped with the close.
TEST_F(AppTest, QuitAfterDuringStartupMessageBox) {
    const std::string notATerminal = LinkPath("plain-file");
    QFile(QString::fromStdString(notATerminal)).open(QIODevice::WriteOnly);
    WriteConfig("[Config]\nPROTOCOL=1\nCOM=1\nPATH=" + (Root() + "/data").toStdString() +
                "\n[Ports]\nCOM1=" + notATerminal + "\n");
    QProcess velmora;
    const QString picture = Root() + "/window.png";
    StartVelmora(velmora, {"--record-after", "0", "--quit-after", "1500", "--grab", picture,
                           "--counts-at-exit"});
    ASSERT_TRUE(velmora.waitForStarted(5000));
    // Without the fix the box waits for a click for ever.
    ASSERT_TRUE(velmora.waitForFinished(15000)) << "still running";
    EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velmora.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(picture));
    EXPECT_EQ(velmora.readAllStandardOutput().toStdString(), "published: 0, miscount: 0\n");
    EXPECT_TRUE(QDir(Root() + "/data").entryList({"*.csv"}, QDir::Files).isEmpty());
}

// A time that is no number of milliseconds ends the program before any window, with
// exit code 2 (it used to be taken as 0: the window closed at once, exit code 0).
TEST_F(AppTest, BadMillisecondsAreAnError) {
    for (const QStringList& arguments :
         {QStringList{"--quit-after", "abc"}, QStringList{"--record-after", "-5"},
          QStringList{"--spectrum-after", "1.5"}}) {
        QProcess velmora;
        StartVelmora(velmora, arguments, QProcess::SeparateChannels);
        ASSERT_TRUE(velmora.waitForFinished(10000)) << "still running";
        EXPECT_EQ(velmora.exitCode(), 2) << arguments.join(' ').toStdString();
        const QString expected =
            QStringLiteral("velmora: %1: \"%2\" is not a number of milliseconds")
                .arg(arguments[0], arguments[1]);
        EXPECT_TRUE(QString::fromLocal8Bit(velmora.readAllStandardError()).contains(expected))
            << expected.toStdString();
        EXPECT_FALSE(QFile::exists(ConfigPath())) << "a window was built";
    }
}

// SIGTERM while start-up shows a message box (the saved port does not open): the box
// goes, the window closes the orderly way, exit code 0.
TEST_F(AppTest, SigtermDuringStartupMessageBox) {
    const std::string notATerminal = LinkPath("plain-file");
    QFile(QString::fromStdString(notATerminal)).open(QIODevice::WriteOnly);
    // No PROTOCOL key: start-up writes it just before the box.
    WriteConfig("[Config]\nCOM=1\n[Ports]\nCOM1=" + notATerminal + "\n");
    struct stat original {};
    ::stat(ConfigPath().toLocal8Bit().constData(), &original);
    QProcess velmora;
    StartVelmora(velmora);
    ASSERT_TRUE(velmora.waitForStarted(5000));
    // Start-up rewrites the settings file (a new file replaces it) just before the box.
    ASSERT_TRUE(WaitUntil(
        [&] {
            struct stat now {};
            return ::stat(ConfigPath().toLocal8Bit().constData(), &now) == 0 &&
                   now.st_ino != original.st_ino;
        },
        10000));
    const auto start = std::chrono::steady_clock::now();
    ::kill(static_cast<pid_t>(velmora.processId()), SIGTERM);
    ASSERT_TRUE(velmora.waitForFinished(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velmora.exitCode(), 0);
}

struct AddressCase {
    const char* text;
    int busAddress;  // expected afterwards; the window starts from 9
    bool invalid;
};

class AddressTest : public AppTest, public ::testing::WithParamInterface<AddressCase> {};

// The Addr field takes one to three digits up to 255; anything else leaves the address
// in use and marks the field, without a message box.
TEST_P(AddressTest, ReadBusAddress) {
    const AddressCase& c = GetParam();
    WriteConfig("[Config]\nPROTOCOL=0\nADDR=9\n");
    CVelmoraDlg& dlg = OpenWindow();
    auto* address = qobject_cast<QComboBox*>(dlg.Control(kCtlAddress));
    auto* mode = qobject_cast<QComboBox*>(dlg.Control(kCtlMode));
    mode->setCurrentIndex(1);
    emit mode->activated(1);  // Auto-output: Connect reads the address and sends once
    address->setEditText("9");
    qobject_cast<QPushButton*>(dlg.Control(kCtlConnect))->click();
    ASSERT_EQ(dlg.busAddress(), 9);
    address->setEditText(QString::fromUtf8(c.text));
    qobject_cast<QPushButton*>(dlg.Control(kCtlConnect))->click();
    EXPECT_EQ(dlg.busAddress(), c.busAddress);
    EXPECT_EQ(dlg.Control(kCtlAddressInvalid)->isVisible(), c.invalid);
    // Connect stores the text only when it is an address.
    EXPECT_EQ(dlg.settings().GetString("ADDR").toStdString(), c.invalid ? "9" : c.text);
    EXPECT_TRUE(messages_.empty());
}

INSTANTIATE_TEST_SUITE_P(Texts, AddressTest,
                         ::testing::Values(AddressCase{"7", 7, false},
                                           AddressCase{"255", 255, false},
                                           AddressCase{"042", 42, false},
                                           AddressCase{"300", 9, true}, AddressCase{"256", 9, true},
                                           AddressCase{"1a", 9, true}, AddressCase{"-1", 9, true},
                                           AddressCase{"1000", 9, true}, AddressCase{"", 9, true}));

}  // namespace
}  // namespace velmora::test
