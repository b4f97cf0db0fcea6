// Recording from the window: Start/Stop, the unit header, Browse, every way of closing,
// and a folder that cannot be written; the rows are counted against the frames the
// virtual sensor sent.
#include <sys/resource.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <csignal>

#include "app/control_ids.h"
#include "app_fixture.h"
#include "sim_process.h"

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

// Whether a file is read while the writer may be appending to it: then its last line may
// still be on its way.
enum class Reading { AtRest, WhileWriting };

// The lines of a CSV file without their CR LF; at rest, a line not ending in CR LF fails
// the test.
std::vector<std::string> CsvLines(const QString& path, Reading reading = Reading::AtRest) {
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
            if (reading == Reading::AtRest) {
                ADD_FAILURE() << "torn last line in " << path.toStdString();
            }
            break;
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 2;
    }
    return lines;
}

// Bytes on the line not yet read by the program that has the device open (the input queue
// is the terminal's, whichever descriptor asks); -1 when it cannot be asked.
size_t HeaderCount(const std::vector<std::string>& lines) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const auto& line) {
        return line == kHeaderG || line == kHeaderMs2;
    }));
}

size_t RowCount(const QString& path, Reading reading = Reading::AtRest) {
    const auto lines = CsvLines(path, reading);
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
    // The sensor stops sending, and the window takes in what is still on the line: every
    // frame the sensor sent must become one measurement published after `publishedBefore`.
    // Returns the measurements the window took in, which the recording must hold. Under
    // load the window may read for a while after the sensor stopped (seen: 77 of 195
    // frames after 800 ms under ThreadSanitizer on a ninth of a core).
    unsigned long long FreezeSensor(const CVelmoraDlg& dlg, unsigned long long publishedBefore) {
        EXPECT_TRUE(sim_->Freeze());
        const size_t sent = sim_->Sent().size();
        const auto published = [&] {
            return dlg.measurements().PublishedCount() - publishedBefore;
        };
        EXPECT_TRUE(WaitUntil([&] { return published() >= sent; }, 30000));
        Pump(50);
        EXPECT_EQ(published(), sent)
            << "frames the window took in, of those the sensor sent; miscount "
            << dlg.link().missCount << "; sensor log tail:\n"
            << simtest::LogTail(sim_->LogLines(), 12);
        return published();
    }

    std::unique_ptr<SimPeer> sim_;
    QString dataPath_;
};

// Start before the first byte is handled, rows in chunks, a unit switch, Stop: one row per
// frame sent, the g header first, the m/s2 header where the unit was switched.
TEST_F(RecordingTest, EveryFrameRecordedWithUnitHeader) {
    CVelmoraDlg& dlg = OpenStreaming(200);
    const unsigned long long publishedBefore = dlg.measurements().PublishedCount();
    QPushButton* startStop = Button(dlg, kCtlStartStop);
    startStop->click();
    EXPECT_EQ(startStop->text(), "Stop");
    EXPECT_TRUE(dlg.recording());
    const QString path = dlg.recordFilePath();
    EXPECT_TRUE(path.startsWith(dataPath_ + "/VT5300_")) << path.toStdString();
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.Control(kCtlRecordPath))->text(), path);
    // Chunks reach the file while recording goes on.
    ASSERT_TRUE(WaitUntil([&] { return RowCount(path, Reading::WhileWriting) >= 40; }, 10000));
    qobject_cast<QRadioButton*>(dlg.Control(kCtlUnitMs2))->click();
    EXPECT_FALSE(dlg.unitIsG());
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto lines = CsvLines(path, Reading::WhileWriting);
            return !lines.empty() && lines.back() != kHeaderMs2 && HeaderCount(lines) == 2;
        },
        10000));
    const auto taken = FreezeSensor(dlg, publishedBefore);
    startStop->click();
    EXPECT_EQ(startStop->text(), "Start");
    EXPECT_FALSE(dlg.recording());
    ASSERT_TRUE(WaitUntil([&] { return RowCount(path, Reading::WhileWriting) >= taken; }, 10000));
    Pump(300);
    const auto lines = CsvLines(path);
    EXPECT_EQ(lines.size() - HeaderCount(lines), taken);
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
    const unsigned long long publishedBefore = dlg.measurements().PublishedCount();
    Button(dlg, kCtlStartStop)->click();
    const QString path = dlg.recordFilePath();
    ASSERT_TRUE(WaitUntil([&] { return sim_->Sent().size() >= 60; }, 10000));
    const auto taken = FreezeSensor(dlg, publishedBefore);
    switch (GetParam()) {
        case CloseWay::StopButton:
            Button(dlg, kCtlStartStop)->click();
            ASSERT_TRUE(
                WaitUntil([&] { return RowCount(path, Reading::WhileWriting) >= taken; }, 5000));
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
    EXPECT_EQ(RowCount(path), taken);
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
    ASSERT_TRUE(WaitUntil(
        [&] { return RowCount(dlg.recordFilePath(), Reading::WhileWriting) >= 5; }, 10000));
    // The sensor has taken in the window's probe at opening (under load it may read it
    // late), so that a request counted later was sent after closing began.
    ASSERT_TRUE(WaitUntil([&] { return sim_->ReceivedCount() >= 1; }, 10000));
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
    StartVelmora(velmora, {"--record-after", "0", "--counts-at-exit"});
    ASSERT_TRUE(velmora.waitForStarted(5000));
    ASSERT_TRUE(WaitUntil([&] { return sim_->Sent().size() >= 300; }, 15000));
    ASSERT_TRUE(sim_->Freeze());
    // The program has read what is on the line (it handles those bytes before the signal).
    ASSERT_TRUE(simtest::WaitUntilLineRead(LinkPath("sensor"), std::chrono::milliseconds(300),
                                           std::chrono::milliseconds(30000)));
    const size_t sent = sim_->Sent().size();
    ::kill(static_cast<pid_t>(velmora.processId()), SIGTERM);
    ASSERT_TRUE(velmora.waitForFinished(10000));
    EXPECT_EQ(velmora.exitCode(), 0);
    // "published: P, miscount: M": every measurement the program took in is a row, and it
    // took in every frame sent.
    const QString counts = QString::fromUtf8(velmora.readAllStandardOutput());
    const unsigned long long published =
        counts.section(QLatin1Char(','), 0, 0).section(QLatin1Char(' '), 1).toULongLong();
    EXPECT_EQ(published, sent) << counts.toStdString();
    const QStringList files = CsvFiles(dataPath_);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(RowCount(files[0]), published);
    EXPECT_EQ(CsvLines(files[0]).front(), kHeaderG);
}

// A file size limit (ulimit -f) ends no program, tears no row and loses none: each file is
// filled up to the limit and the recording goes on in the next, headed like the first.
TEST_F(RecordingTest, FileSizeLimitContinuesInNewFiles) {
    constexpr rlim_t kLimit = 60000;  // about 250 rows: the first file is full in 3 s
    sim_ = StartSim("sensor", {"--mode", "auto", "--rate", "100"});
    dataPath_ = Root() + "/data";
    WriteConfig(SensorConfig(LinkPath("sensor"), dataPath_));
    QProcess velmora;
    velmora.setChildProcessModifier([] {
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    StartVelmora(velmora, {"--record-after", "0", "--quit-after", "10000", "--counts-at-exit"});
    ASSERT_TRUE(velmora.waitForStarted(5000));
    ASSERT_TRUE(velmora.waitForFinished(30000));
    EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velmora.exitCode(), 0);
    const QString counts = QString::fromUtf8(velmora.readAllStandardOutput());
    const unsigned long long published =
        counts.section(QLatin1Char(','), 0, 0).section(QLatin1Char(' '), 1).toULongLong();
    const QStringList files = CsvFiles(dataPath_);
    ASSERT_GE(files.size(), 2);
    size_t rows = 0;
    for (const QString& file : files) {
        EXPECT_LE(QFileInfo(file).size(), static_cast<qint64>(kLimit));
        const auto lines = CsvLines(file);  // fails the test on a torn last line
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), kHeaderG) << file.toStdString();
        for (size_t i = 1; i < lines.size(); ++i) {
            ASSERT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 22) << lines[i];
        }
        rows += lines.size() - 1;
    }
    EXPECT_GE(published, 500u) << counts.toStdString();
    EXPECT_EQ(rows, published);
}

// The name composed at Start is taken (another recording began that file in the same
// second): the recording goes into the next free name, which the path box shows, and the
// other file is left alone.
TEST_F(RecordingTest, TakenNameGivesTheNextAndThePathBoxShowsIt) {
    dataPath_ = Root() + "/data";
    ASSERT_TRUE(QDir().mkpath(dataPath_));
    WriteConfig("[Config]\nMODEL=VT5300\nPATH=" + dataPath_.toStdString() + "\n");
    CVelmoraDlg& dlg = OpenWindow();
    // Taken for this second and the next two, whichever the click falls into.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QStringList taken;
    for (qint64 second = now; second <= now + 2; ++second) {
        taken << dataPath_ + "/VT5300_" +
                     QDateTime::fromSecsSinceEpoch(second).toString("yyyyMMddHHmmss") + ".csv";
        QFile file(taken.back());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("theirs\r\n");
    }
    Button(dlg, kCtlStartStop)->click();
    const QString composed = dlg.recordFilePath();
    ASSERT_TRUE(taken.contains(composed)) << composed.toStdString();
    const QString second = composed.left(composed.size() - 4) + "_2.csv";
    ASSERT_TRUE(WaitUntil([&] { return dlg.recordFilePath() == second; }));
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.Control(kCtlRecordPath))->text(), second);
    Button(dlg, kCtlStartStop)->click();
    CloseWindow();
    EXPECT_EQ(CsvLines(second), std::vector<std::string>{kHeaderG});
    for (const QString& file : taken) {
        EXPECT_EQ(CsvLines(file), std::vector<std::string>{"theirs"});
    }
    EXPECT_TRUE(messages_.empty());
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
    ASSERT_TRUE(WaitUntil([&] { return RowCount(first, Reading::WhileWriting) >= 10; }, 10000));
    Button(dlg, kCtlBrowse)->click();
    EXPECT_EQ(dlg.dataPath(), answer);
    EXPECT_NE(ReadConfig().find("PATH=" + answer.toStdString()), std::string::npos);
    const QString second = dlg.recordFilePath();
    EXPECT_TRUE(second.startsWith(answer + "/VT5300_")) << second.toStdString();
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.Control(kCtlRecordPath))->text(), second);
    ASSERT_TRUE(WaitUntil([&] { return RowCount(second, Reading::WhileWriting) >= 10; }, 10000));
    EXPECT_EQ(CsvLines(second, Reading::WhileWriting).front(), kHeaderG);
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
    const unsigned long long publishedBefore = dlg.measurements().PublishedCount();
    Button(dlg, kCtlStartStop)->click();
    const QString first = dlg.recordFilePath();
    ASSERT_TRUE(WaitUntil([&] { return dlg.recordFilePath() != first; }, 10000));
    auto* box = qobject_cast<QLineEdit*>(dlg.Control(kCtlRecordPath));
    EXPECT_EQ(box->text(), dlg.recordFilePath());
    EXPECT_EQ(dlg.recordFilePath().toStdString(), dlg.recorder().FilePath());
    const auto taken = FreezeSensor(dlg, publishedBefore);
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
    EXPECT_EQ(rows, taken);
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
