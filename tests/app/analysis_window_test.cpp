// Opening recordings from the main window and studying them in the analysis window, on
// the offscreen platform: a recording of velmora-sim made by velmora-cli record, files
// written by the recorder's own row formatting, damaged and foreign files, a traffic log,
// a reading cancelled, the stretch chosen on the overview, zooming, exports, the size kept.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "chart_test_support.h"
#include "record/csv_row.h"
#include "record/plot_trace.h"
#include "sim_recording.h"
#include "tests/protocol/frames.h"
#include "tests/record/record_test_support.h"
#include "tests/record/recording_samples.h"
#include "ui/analysis_window.h"
#include "ui/overview_chart.h"
#include "ui/recording_opener.h"
#include "ui/study_chart.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

// An opener over a host window, recording what it opened and what it said.
class AnalysisWindowTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        host_ = std::make_unique<QWidget>();
        host_->resize(800, 600);
    }
    void TearDown() override {
        opener_.reset();
        host_.reset();
        AppTest::TearDown();
    }

    CRecordingOpener& Opener(QWidget* window = nullptr) {
        RecordingOpenerOptions options;
        options.configDir = Root() + "/config";
        options.showMessage = [this](const QString& text) { messages_ << text; };
        options.askDecoding = [this](const QString&) { return decoding_; };
        options.chooseFiles = [this] { return chosen_; };
        opener_ =
            std::make_unique<CRecordingOpener>(window != nullptr ? window : host_.get(), options);
        QObject::connect(opener_.get(), &CRecordingOpener::windowOpened,
                         [this](CAnalysisWindow* w) { opened_.push_back(w); });
        QObject::connect(opener_.get(), &CRecordingOpener::readingEnded, [this] { ++ended_; });
        return *opener_;
    }

    // Opens `files` and waits for a window or the end of the reading.
    CAnalysisWindow* OpenAndWait(const QStringList& files) {
        const std::size_t before = opened_.size();
        const int endedBefore = ended_;
        opener_->Open(files);
        EXPECT_TRUE(
            WaitUntil([&] { return opened_.size() > before || ended_ > endedBefore; }, 30000));
        return opened_.size() > before ? opened_.back() : nullptr;
    }

    std::string Folder() const { return Root().toStdString(); }

    std::unique_ptr<QWidget> host_;
    std::unique_ptr<CRecordingOpener> opener_;
    std::vector<CAnalysisWindow*> opened_;
    int ended_ = 0;
    QStringList messages_;
    QStringList chosen_;
    std::optional<TrafficLogDecoding> decoding_;
};

nlohmann::json AnalyzeJson(const QStringList& arguments) {
    QProcess cli;
    cli.start(QStringLiteral(VELMORA_CLI), QStringList{"analyze", "--json"} + arguments);
    EXPECT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    return nlohmann::json::parse(cli.readAllStandardOutput().toStdString());
}

// The main window's button and a drop on it open recordings of velmora-sim; the window's
// figures are velmora-cli analyze's to the last bit, and the sines'.
TEST_F(AnalysisWindowTest, ARecordingOfTheSimulatorFromTheMainWindow) {
    std::string why;
    const std::string file = RecordSimulator(VELMORA_CLI, Folder(), 4, &why);
    ASSERT_FALSE(file.empty()) << why;
    const std::vector<std::string> parts = SplitAsRotated(file, Folder(), 0.4);

    CVelmoraDlg& dlg = OpenWindow();
    CRecordingOpener& opener = Opener(&dlg);
    QToolButton* button = opener.openButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->toolTip().isEmpty());
    // Beside the chart's tool bar, inside the window.
    EXPECT_TRUE(dlg.rect().contains(button->geometry()));

    chosen_ = {QString::fromStdString(file)};
    button->click();
    ASSERT_TRUE(WaitUntil([&] { return opened_.size() == 1; }, 30000))
        << messages_.join("\n").toStdString();
    CAnalysisWindow* window = opened_[0];
    EXPECT_TRUE(window->isVisible());
    const StretchFigures& f = window->figures();
    const nlohmann::json cli = AnalyzeJson({QString::fromStdString(file)});
    EXPECT_EQ(f.rows.size(), cli["rows"].get<std::size_t>());
    EXPECT_EQ(f.rateHz, cli["rate_hz"].get<double>());
    const char* names[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        const auto& c = cli["axes"][names[axis]];
        const AxisFigures& a = f.axes[axis];
        EXPECT_EQ(a.statistics.rms, c["rms"].get<double>()) << names[axis];
        EXPECT_EQ(a.statistics.kurtosis, c["kurtosis"].get<double>()) << names[axis];
        EXPECT_EQ(*a.velocityRmsMmPerS, c["velocity_rms_mm_s"].get<double>()) << names[axis];
        ASSERT_EQ(a.peaks.size(), c["peaks"].size());
        EXPECT_EQ(a.peaks[0].frequency, c["peaks"][0]["frequency_hz"].get<double>());
        EXPECT_NEAR(a.peaks[0].frequency, kRecordedSines[axis].frequency, kRecordedRate / 1024);
        EXPECT_NEAR(a.peaks[0].amplitude, kRecordedSines[axis].amplitude,
                    0.02 * kRecordedSines[axis].amplitude);
        EXPECT_EQ(QString(QLatin1Char(ZoneLetter(*a.zone))).toStdString(),
                  c["zone"].get<std::string>());
        // The table shows the same figures.
        EXPECT_EQ(window->statisticsTable()->item(0, axis)->text(),
                  QString::number(a.statistics.rms, 'f', 6));
    }
    EXPECT_EQ(window->peakTable()->rowCount(), 10);
    EXPECT_EQ(window->peakTable()->item(0, 1)->text().toDouble(),
              std::round(f.axes[0].peaks[0].frequency * 1000) / 1000);

    // The rotated parts dropped on the main window open as one recording.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(parts[1])),
                  QUrl::fromLocalFile(QString::fromStdString(parts[0]))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &drop);
    ASSERT_TRUE(WaitUntil([&] { return opened_.size() == 2; }, 30000));
    const StretchFigures& joined = opened_[1]->figures();
    EXPECT_EQ(opened_[1]->analysis().recording().parts.size(), 2u);
    EXPECT_EQ(joined.rows.size(), f.rows.size());
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(joined.axes[axis].statistics.rms, f.axes[axis].statistics.rms);
    }
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join("\n").toStdString();
}

// Files the recorder's row formatting wrote, damaged on purpose, and files that are no
// recording: a window with the reader's notes, or a message and no window.
TEST_F(AnalysisWindowTest, DamagedAndForeignFiles) {
    Opener();
    const auto start = velmora::test::LocalTime(2025, 6, 1, 12, 0, 0, 0);
    const std::string rows = HeaderLine(true) + SineRows(0, 3000, start, 1ms, "1000");
    const std::size_t middle = rows.find('\n', rows.size() / 2) + 1;
    const struct {
        const char* name;
        std::string content;
        const char* note;  // in the window's status, or the message
        bool opens;
    } cases[] = {
        {"cut", rows.substr(0, rows.size() - 30), "is incomplete and was left out", true},
        {"unit header", rows.substr(0, middle) + HeaderLine(false) + rows.substr(middle), "unit",
         true},
        {"bad rows", rows.substr(0, middle) + "1,2\r\n" + "x" + rows.substr(middle + 1),
         "2 rows could not be read: line", true},
        {"empty", "", "is empty: not a recording", false},
        {"a header line only", HeaderLine(true), "holds no rows yet", false},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01\0\0\0",
                     9) +
             std::string(5000, '\x01'),
         "binary data", false},
        {"other text", "a,b,c\n1,2,3\n", "is not a recording", false},
    };
    for (const auto& c : cases) {
        const std::string path = Folder() + "/VT5300_20250601120000.csv";
        PutFile(path, c.content);
        messages_.clear();
        CAnalysisWindow* window = OpenAndWait({QString::fromStdString(path)});
        if (c.opens) {
            ASSERT_NE(window, nullptr) << c.name << ": " << messages_.join("\n").toStdString();
            EXPECT_TRUE(window->notesLabel()->text().contains(QLatin1String(c.note)))
                << c.name << ": " << window->notesLabel()->text().toStdString();
            EXPECT_NEAR(window->figures().axes[0].peaks[0].frequency, 12.5, 1000.0 / 1024)
                << c.name;
            window->close();
        } else {
            EXPECT_EQ(window, nullptr) << c.name;
            ASSERT_EQ(messages_.size(), 1) << c.name;
            EXPECT_TRUE(messages_[0].contains(QLatin1String(c.note)))
                << c.name << ": " << messages_[0].toStdString();
        }
    }
    // One row: a window with its value and no spectrum.
    const std::string one = Folder() + "/VT5300_20250601120002.csv";
    PutFile(one, rows.substr(0, rows.find('\n', rows.find('\n') + 1) + 1));
    CAnalysisWindow* single = OpenAndWait({QString::fromStdString(one)});
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->figures().rows.size(), 1u);
    EXPECT_TRUE(single->figures().axes[0].peaks.empty());
    EXPECT_EQ(single->statisticsTable()->item(3, 0)->text(), QStringLiteral("-"));
    single->close();

    // A 2 GiB sparse file is refused at once, not read.
    const QString sparse = Root() + "/VT5300_20250601120001.csv";
    PutFile(sparse.toStdString(), rows);
    ASSERT_EQ(truncate(QFile::encodeName(sparse).constData(), off_t{2} << 30), 0);
    messages_.clear();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenAndWait({sparse}), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].contains(QLatin1String("GiB"))) << messages_[0].toStdString();
}

// A traffic log asks for its decoding; declined, nothing opens.
TEST_F(AnalysisWindowTest, ATrafficLogIsDecodedAsTheUserSays) {
    Opener();
    std::string log;
    for (int k = 0; k < 200; ++k) {
        Bytes data;
        PutInt32(data,
                 static_cast<int32_t>(std::lround(1000 * std::sin(2 * M_PI * 10 * k / 100.0))));
        PutInt32(data, 0);
        PutInt32(data, 250);
        log += "Tx: 01 03 00 00 00 18 45 c0 \r\nRx: " + Hex(ModbusReply(1, 3, data)) + " \r\n";
    }
    const QString path = Root() + "/traffic.txt";
    PutFile(path.toStdString(), log);
    decoding_.reset();
    EXPECT_EQ(OpenAndWait({path}), nullptr);
    EXPECT_TRUE(messages_.isEmpty());
    decoding_ = TrafficLogDecoding{kModbus03, kVT5300, 1, true, 100};
    CAnalysisWindow* window = OpenAndWait({path});
    ASSERT_NE(window, nullptr) << messages_.join("\n").toStdString();
    EXPECT_EQ(window->figures().rows.size(), 200u);
    EXPECT_EQ(window->figures().rateHz, 100);
    EXPECT_NEAR(window->figures().axes[0].peaks[0].frequency, 10, 100.0 / 200);
}

// A large reading runs beside the event loop, shows progress and can be cancelled.
TEST_F(AnalysisWindowTest, AReadingCanBeCancelledAndTheWindowStaysResponsive) {
    CRecordingOpener& opener = Opener();
    SineRecordingPlan plan;
    plan.start = velmora::test::LocalTime(2025, 6, 1, 12, 0, 0, 0);
    plan.rateHz = 1000;
    plan.bytes = std::uint64_t{40} << 20;
    const QString path = Root() + "/VT5300_20250601120000.csv";
    WriteSineRecording(path.toStdString(), plan);

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    opener.Open({path});
    EXPECT_TRUE(opener.Busy());
    ASSERT_TRUE(WaitUntil([&] { return ticks >= 3; }, 10000));
    opener.CancelReading();
    ASSERT_TRUE(WaitUntil([&] { return ended_ == 1 || !opened_.empty(); }, 30000));
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(messages_.isEmpty());

    // Read to the end, the event loop turns meanwhile.
    const int before = ticks;
    CAnalysisWindow* window = OpenAndWait({path});
    ASSERT_NE(window, nullptr);
    EXPECT_GT(ticks, before + 2);
    EXPECT_GT(window->figures().rows.size(), 200000u);
}

// The stretch chosen by dragging on the overview; the time chart zoomed; exports; the
// size kept in Config.ini.
TEST_F(AnalysisWindowTest, StretchZoomExportsAndSize) {
    Opener();
    const auto start = velmora::test::LocalTime(2025, 6, 1, 12, 0, 0, 0);
    // 20 s at 1000 rows/s, a pause of 5 s, 5 s more.
    const QString path = Root() + "/VT5300_20250601120000.csv";
    PutFile(path.toStdString(), HeaderLine(true) + SineRows(0, 20000, start, 1ms, "1000") +
                                    SineRows(25000, 5000, start, 1ms, "1000"));
    CAnalysisWindow* window = OpenAndWait({path});
    ASSERT_NE(window, nullptr);
    window->resize(1200, 800);
    Pump(300);
    EXPECT_EQ(window->figures().rows.size(), 25000u);

    // A drag across the overview from 25 % to 50 % of its time axis.
    COverviewChart* overview = window->overview();
    QCPAxis* time = overview->axisRect(2)->axis(QCPAxis::atBottom);
    const double y = overview->axisRect(2)->center().y();
    const auto mouse = [&](QEvent::Type type, double seconds, Qt::MouseButtons buttons) {
        const QPointF at(time->coordToPixel(seconds), y);
        QMouseEvent event(type, at, overview->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(overview, &event);
    };
    mouse(QEvent::MouseButtonPress, 7.5, Qt::LeftButton);
    mouse(QEvent::MouseMove, 10, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 15, Qt::NoButton);
    EXPECT_NEAR(window->figures().fromSeconds, 7.5, 0.1);
    EXPECT_NEAR(window->figures().toSeconds, 15, 0.1);
    EXPECT_NEAR(static_cast<double>(window->figures().rows.size()), 7500, 150);
    // The time chart shows the stretch; zoomed into 50 ms it draws every row.
    CStudyChart* chart = window->timeChart();
    EXPECT_NEAR(chart->xAxis->range().lower, window->figures().fromSeconds, 1e-9);
    EXPECT_LT(chart->graph(0)->dataCount(), 4 * chart->axisRect()->width());
    chart->xAxis->setRange(10, 10.05);
    EXPECT_EQ(chart->graph(0)->dataCount(), 53);
    // The right button pans: half the plot's width to the left shows the next half span.
    const QRect plot = chart->axisRect()->rect();
    Drag(chart, plot.center(), plot.center() - QPointF(plot.width() / 2.0, 0), Qt::RightButton);
    EXPECT_NEAR(chart->xAxis->range().lower, 10.025, 0.001);
    EXPECT_NEAR(chart->xAxis->range().size(), 0.05, 1e-9);
    // A ruler taken where it stands follows the pointer, and the readout with it.
    chart->SetVerticalRuler(true);
    const double rulerAt = chart->xAxis->range().lower + chart->xAxis->range().size() / 4;
    const QPointF grip(chart->xAxis->coordToPixel(rulerAt) + 2, plot.center().y());
    Drag(chart, grip, grip + QPointF(plot.width() / 4.0, 0), Qt::LeftButton);
    EXPECT_TRUE(chart->ReadoutText("s", "g").startsWith(QStringLiteral("| 10.05")))
        << chart->ReadoutText("s", "g").toStdString();
    chart->SetVerticalRuler(false);
    // The whole recording: envelopes, broken at the pause.
    window->SetStretch(0, 30);
    int breaks = 0;
    for (auto point = chart->graph(0)->data()->constBegin();
         point != chart->graph(0)->data()->constEnd(); ++point) {
        breaks += std::isnan(point->value) ? 1 : 0;
    }
    EXPECT_EQ(breaks, 1);

    // Exports: the stretch reads back as the rows chosen; statistics, peaks, charts.
    window->SetStretch(2, 4);
    const QString csv = Root() + "/stretch.csv";
    ASSERT_TRUE(window->ExportStretch(csv));
    const RecordingReadResult back = ReadRecording({csv.toStdString()});
    ASSERT_TRUE(back.Done()) << back.message;
    EXPECT_EQ(back.recording.Rows(), window->figures().rows.size());
    EXPECT_EQ(back.recording.values[kAccX][0],
              window->analysis().Acceleration(0)[window->figures().rows.begin]);
    ASSERT_TRUE(window->ExportStatistics(Root() + "/statistics.csv"));
    ASSERT_TRUE(window->ExportPeaks(Root() + "/peaks.csv"));
    EXPECT_TRUE(FileText((Root() + "/statistics.csv").toStdString()).rfind("axis,rms", 0) == 0);
    for (const char* suffix : {"png", "pdf", "svg"}) {
        ASSERT_TRUE(window->ExportCharts(Root() + "/charts", QLatin1String(suffix))) << suffix;
        for (const char* chartName : {"overview", "time", "spectrum", "spectrogram"}) {
            const QFileInfo info(QString("%1/charts-%2.%3").arg(Root(), chartName, suffix));
            EXPECT_GT(info.size(), 500) << info.filePath().toStdString();
        }
    }
    // A folder that cannot be written: the error is said.
    EXPECT_FALSE(window->ExportStretch(Root() + "/no/such/folder.csv"));
    ASSERT_FALSE(messages_.isEmpty());
    EXPECT_TRUE(messages_.back().contains(QLatin1String("no/such/folder.csv")));

    // The spectrum's settings and the logarithmic scale.
    SpectrumSettings settings;
    settings.window = WindowFunction::FlatTop;
    settings.segmentLength = 512;
    settings.overlapShare = 0.75;
    window->SetSpectrumSettings(settings);
    EXPECT_EQ(window->figures().segments.length, 512u);
    EXPECT_EQ(window->figures().segments.overlap, 384u);
    window->SetLogarithmic(true);
    EXPECT_EQ(window->spectrumChart()->yAxis->scaleType(), QCPAxis::stLogarithmic);
    window->SetQuantity(SpectrumQuantity::Velocity);
    EXPECT_TRUE(window->spectrumChart()->yAxis->label().contains(QLatin1String("mm/s")));

    // The size is kept for the next window (within the offscreen screen's 800 x 600).
    window->resize(760, 560);
    window->close();
    CAnalysisWindow* next = OpenAndWait({path});
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->size(), QSize(760, 560));
}

}  // namespace
}  // namespace velmora::test
