// Recording from the window: Start/Stop, the unit header, Browse, every way of closing,
// and a folder that cannot be written; the rows are counted against the frames the
// virtual sensor sent.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <csignal>

#include "app/control_ids.h"
#include "app_fixture.h"

namespace velmora::test {
namespace {

const std::string kHeaderG =
    "xAcc(g),yAcc(g),zAcc(g),xFre(HZ),yFre(HZ),zFre(HZ),xVel(m/s),yVel(m/s),zVel(m/s),"
    "xDisp(m),yDisp(m),zDisp(m),xDc(g),yDc(g),zDc(g),xAc(g),yAc(g),zAc(g),xVp(g),yVp(g),"
    "zVp(g),Output(HZ),Time";
const std::string kHeaderMs2 =
    "xAcc(m/s2),yAcc(m/s2),zAcc(m/s2),xFre(HZ),yFre(HZ),zFre(HZ),xVel(m/s),yVel(m/s),"
    "zVel(m/s),xDisp(m),yDisp(m),zDisp(m),xDc(m/s2),yDc(m/s2),zDc(m/s2),xAc(m/s2),yAc(m/s2),"
    "zAc(m/s2),xVp(m/s2),yVp(m/s2),zVp(m/s2),Output(HZ),Time";

// The lines of a CSV file without their CR LF; a line not ending in CR LF fails the test.
std::vector<std::string> CsvLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const std::string text = file.readAll().toStdString();
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = text.find("\r\n", begin);
        if (end == std::string::npos) {
            ADD_FAILURE() << "torn last line in " << path.toStdString();
            break;
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 2;
    }
    return lines;
}

size_t HeaderCount(const std::vector<std::string>& lines) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const auto& line) {
        return line == kHeaderG || line == kHeaderMs2;
    }));
}

size_t RowCount(const QString& path) {
    const auto lines = CsvLines(path);
    return lines.size() - HeaderCount(lines);
}

// Every file the recording wrote in a folder.
QStringList CsvFiles(const QString& folder) {
    QStringList files;
    for (const QString& name : QDir(folder).entryList({"*.csv"}, QDir::Files, QDir::Name)) {
        files << QDir(folder).filePath(name);
    }
    return files;
}

std::string SensorConfig(const std::string& link, const QString& dataPath) {
    return "[Config]\nLANGUAGE=EN\nMODEL=VT5300\nPROTOCOL=1\nADDR=1\nCOM=1\nBAUD=2\nPARITY=0\n"
           "PATH=" +
           dataPath.toStdString() + "\n[Ports]\nCOM1=" + link + "\n";
}

QPushButton* Button(CVelmoraDlg& dlg, int id) {
    return qobject_cast<QPushButton*>(dlg.Control(id));
}

class RecordingTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        recorderOptions_.sleepPeriod = std::chrono::milliseconds(200);
        recorderOptions_.switchWait = std::chrono::milliseconds(50);
    }
    // A sensor streaming at `rate` and the window connected to it, recording into a folder
    // that does not exist yet.
    CVelmoraDlg& OpenStreaming(int rate) {
        sim_ = StartSim("sensor", {"--mode", "auto", "--rate", std::to_string(rate)});
        dataPath_ = Root() + "/records/new";
        WriteConfig(SensorConfig(LinkPath("sensor"), dataPath_));
        CVelmoraDlg& dlg = OpenWindow();
        EXPECT_TRUE(dlg.portOpen());
        return dlg;
    }
    // The sensor stops sending, and the window takes in what is still on the line.
    size_t FreezeSensor() {
        EXPECT_TRUE(sim_->Freeze());
        Pump(800);
        return sim_->Sent().size();
    }

    std::unique_ptr<SimPeer> sim_;
    QString dataPath_;
};

// Start before the first byte is handled, rows in chunks, a unit switch, Stop: one row per
// frame sent, the g header first, the m/s2 header where the unit was switched.
TEST_F(RecordingTest, EveryFrameRecordedWithUnitHeader) {
    CVelmoraDlg& dlg = OpenStreaming(200);
    QPushButton* startStop = Button(dlg, kCtlStartStop);
    startStop->click();
    EXPECT_EQ(startStop->text(), "Stop");
    EXPECT_TRUE(dlg.recording());
    const QString path = dlg.recordFilePath();
    EXPECT_TRUE(path.startsWith(dataPath_ + "/VT5300_")) << path.toStdString();
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.Control(kCtlRecordPath))->text(), path);
    // Chunks reach the file while recording goes on.
    ASSERT_TRUE(WaitUntil([&] { return RowCount(path) >= 40; }, 10000));
    qobject_cast<QRadioButton*>(dlg.Control(kCtlUnitMs2))->click();
    EXPECT_FALSE(dlg.unitIsG());
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto lines = CsvLines(path);
            return !lines.empty() && lines.back() != kHeaderMs2 && HeaderCount(lines) == 2;
        },
        10000));
    const size_t sent = FreezeSensor();
    startStop->click();
    EXPECT_EQ(startStop->text(), "Start");
    EXPECT_FALSE(dlg.recording());
    ASSERT_TRUE(WaitUntil([&] { return RowCount(path) >= sent; }, 10000));
    Pump(300);
    const auto lines = CsvLines(path);
    EXPECT_EQ(lines.size() - HeaderCount(lines), sent);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], kHeaderG);
    const auto second = std::find(lines.begin(), lines.end(), kHeaderMs2);
    ASSERT_NE(second, lines.end());
    EXPECT_GT(second - lines.begin(), 40);
    EXPECT_LT(second - lines.begin(), static_cast<long>(lines.size()) - 1);
    for (const std::string& line : lines) {
        if (line != kHeaderG && line != kHeaderMs2) {
            ASSERT_EQ(std::count(line.begin(), line.end(), ','), 22) << line;
            ASSERT_EQ(line.back(), ' ') << line;
        }
    }
    EXPECT_EQ(CsvFiles(dataPath_).size(), 1);
    // The value list shows the newest values.
    auto* list = qobject_cast<QTableWidget*>(dlg.Control(kCtlValueList));
    EXPECT_FALSE(list->item(0, 1)->text().isEmpty());
    EXPECT_EQ(list->item(0, 0)->text(), "Value(m/s2)");
    EXPECT_TRUE(messages_.empty());
}

enum class CloseWay { StopButton, CloseBox, Escape };

class CloseWriteOutTest : public RecordingTest, public ::testing::WithParamInterface<CloseWay> {};

// With a writer that would sleep for a minute, Stop and every way of closing the window
// still write out every row at once.
TEST_P(CloseWriteOutTest, EveryRowWritten) {
    recorderOptions_.sleepPeriod = std::chrono::seconds(60);
    CVelmoraDlg& dlg = OpenStreaming(200);
    Button(dlg, kCtlStartStop)->click();
    const QString path = dlg.recordFilePath();
    ASSERT_TRUE(WaitUntil([&] { return sim_->Sent().size() >= 60; }, 10000));
    const size_t sent = FreezeSensor();
    switch (GetParam()) {
        case CloseWay::StopButton:
            Button(dlg, kCtlStartStop)->click();
            ASSERT_TRUE(WaitUntil([&] { return RowCount(path) >= sent; }, 5000));
            break;
        case CloseWay::CloseBox:
            dlg.close();
            break;
        case CloseWay::Escape: {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&dlg, &escape);
            break;
        }
    }
    EXPECT_EQ(RowCount(path), sent);
    EXPECT_EQ(HeaderCount(CsvLines(path)), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseWriteOutTest,
                         ::testing::Values(CloseWay::StopButton, CloseWay::CloseBox,
                                           CloseWay::Escape),
                         [](const auto& info) {
                             switch (info.param) {
                                 case CloseWay::StopButton:
                                     return std::string("StopButton");
                                 case CloseWay::CloseBox:
                                     return std::string("CloseBox");
                                 default:
                                     return std::string("Escape");
                             }
                         });

// Once closing has begun, a click that still arrives does nothing: no new recording (which
// would leave a file holding only its header), no reopened port, no command sent.
TEST_F(RecordingTest, ButtonsDoNothingOnceClosingHasBegun) {
    chooseFolder_ = [](const QString&) { return QString(); };
    CVelmoraDlg& dlg = OpenStreaming(100);
    Button(dlg, kCtlStartStop)->click();
    ASSERT_TRUE(WaitUntil([&] { return RowCount(dlg.recordFilePath()) >= 5; }, 10000));
    dlg.close();
    ASSERT_EQ(dlg.State(), DlgState::Closing);
    const size_t received = sim_->ReceivedCount();
    for (int id : {kCtlStartStop, kCtlOpen, kCtlConnect, kCtlSetBaud, kCtlSave, kCtlBrowse}) {
        Button(dlg, id)->click();
    }
    EXPECT_FALSE(dlg.recording());
    EXPECT_FALSE(dlg.portOpen());
    CloseWindow();
    EXPECT_EQ(CsvFiles(dataPath_).size(), 1);
    EXPECT_EQ(sim_->ReceivedCount(), received);
    EXPECT_TRUE(messages_.empty());
}

// SIGTERM of the program while it records: every frame the sensor sent is in the file.
TEST_F(RecordingTest, SigtermWritesEveryRow) {
    sim_ = StartSim("sensor", {"--mode", "auto", "--rate", "200"});
    dataPath_ = Root() + "/data";
    WriteConfig(SensorConfig(LinkPath("sensor"), dataPath_));
    QProcess velmora;
    velmora.setWorkingDirectory(Root() + "/bin");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    velmora.setProcessEnvironment(environment);
    velmora.start(QStringLiteral(VELMORA_PROGRAM), {"--record-after", "0"});
    ASSERT_TRUE(velmora.waitForStarted(5000));
    ASSERT_TRUE(WaitUntil([&] { return sim_->Sent().size() >= 300; }, 15000));
    ASSERT_TRUE(sim_->Freeze());
    velmora.waitForFinished(800);  // the program takes in what is on the line
    const size_t sent = sim_->Sent().size();
    ::kill(static_cast<pid_t>(velmora.processId()), SIGTERM);
    ASSERT_TRUE(velmora.waitForFinished(10000));
    EXPECT_EQ(velmora.exitCode(), 0);
    const QStringList files = CsvFiles(dataPath_);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(RowCount(files[0]), sent);
    EXPECT_EQ(CsvLines(files[0]).front(), kHeaderG);
}

// Browse while recording: the folder becomes PATH, the path box shows the new file, which
// begins with its own header. A cancelled picker keeps the folder.
TEST_F(RecordingTest, BrowseMovesTheRecording) {
    QString answer = Root() + "/chosen";
    chooseFolder_ = [&answer](const QString& title) {
        EXPECT_EQ(title, "Please select the data storage path");
        return answer;
    };
    CVelmoraDlg& dlg = OpenStreaming(100);
    Button(dlg, kCtlStartStop)->click();
    const QString first = dlg.recordFilePath();
    ASSERT_TRUE(WaitUntil([&] { return RowCount(first) >= 10; }, 10000));
    Button(dlg, kCtlBrowse)->click();
    EXPECT_EQ(dlg.dataPath(), answer);
    EXPECT_NE(ReadConfig().find("PATH=" + answer.toStdString()), std::string::npos);
    const QString second = dlg.recordFilePath();
    EXPECT_TRUE(second.startsWith(answer + "/VT5300_")) << second.toStdString();
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.Control(kCtlRecordPath))->text(), second);
    ASSERT_TRUE(WaitUntil([&] { return RowCount(second) >= 10; }, 10000));
    EXPECT_EQ(CsvLines(second).front(), kHeaderG);
    Button(dlg, kCtlStartStop)->click();

    answer.clear();  // cancelled
    Button(dlg, kCtlBrowse)->click();
    EXPECT_EQ(dlg.dataPath(), Root() + "/chosen");
    EXPECT_NE(ReadConfig().find("PATH=" + (Root() + "/chosen").toStdString()), std::string::npos);
    EXPECT_TRUE(dlg.recordFilePath().startsWith(Root() + "/chosen/VT5300_"));
    EXPECT_TRUE(messages_.empty());
}

// A file past the size limit is continued in a new one, which begins with its header; the
// path box follows.
TEST_F(RecordingTest, RotationShownInThePathBox) {
    recorderOptions_.rotateAbove = 4000;
    CVelmoraDlg& dlg = OpenStreaming(100);
    Button(dlg, kCtlStartStop)->click();
    const QString first = dlg.recordFilePath();
    ASSERT_TRUE(WaitUntil([&] { return dlg.recordFilePath() != first; }, 10000));
    auto* box = qobject_cast<QLineEdit*>(dlg.Control(kCtlRecordPath));
    EXPECT_EQ(box->text(), dlg.recordFilePath());
    EXPECT_EQ(dlg.recordFilePath().toStdString(), dlg.recorder().FilePath());
    const size_t sent = FreezeSensor();
    Button(dlg, kCtlStartStop)->click();
    dlg.close();
    size_t rows = 0;
    for (const QString& file : CsvFiles(dataPath_)) {
        const auto lines = CsvLines(file);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), kHeaderG) << file.toStdString();
        rows += lines.size() - HeaderCount(lines);
    }
    EXPECT_GE(CsvFiles(dataPath_).size(), 2);
    EXPECT_EQ(rows, sent);
}

// A folder that cannot be made (a file stands in its way) is said once, naming the path
// and the reason, however many chunks fail.
TEST_F(RecordingTest, UnwritableFolderSaidOnce) {
    QFile blocker(Root() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    sim_ = StartSim("sensor", {"--mode", "auto", "--rate", "100"});
    dataPath_ = Root() + "/blocker/data";
    WriteConfig(SensorConfig(LinkPath("sensor"), dataPath_));
    CVelmoraDlg& dlg = OpenWindow();
    Button(dlg, kCtlStartStop)->click();
    ASSERT_TRUE(WaitUntil([&] { return !messages_.empty(); }, 10000));
    Pump(800);  // several more chunks fail
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].caption, "Message");
    EXPECT_TRUE(messages_[0].text.contains(Root() + "/blocker")) << messages_[0].text.toStdString();
    EXPECT_TRUE(dlg.recording());
}

}  // namespace
}  // namespace velmora::test
