// The chart widget on its own: series from the sample store and the spectra, the drawn
// extremes, hiding series, cursors and rulers under the mouse, zoom and pan, point labels
// and the picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <ctime>

#include "app/chart_commands.h"
#include "app/spectra_data.h"
#include "chart_test_support.h"
#include "protocol/frequency_estimator.h"
#include "protocol/measurement_record.h"
#include "protocol/sample_store.h"
#include "ui/chart_ctrl.h"
#include "ui/picture_file.h"

namespace velmora::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class ChartCtrlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        chart_.resize(640, 320);
        chart_.SetUpChart(true);
        chart_.show();
        // 2100 samples: X a ramp ending at 0.5, Y a sine, Z constant.
        for (int i = 0; i < 2100; ++i) {
            store_.Append(0.5 - (2099 - i) * 0.001, std::sin(2 * kPi * i / 40.0), -0.25);
        }
    }

    QPointF PixelOf(double x, double y) const {
        return {chart_.xAxis->coordToPixel(x), chart_.yAxis->coordToPixel(y)};
    }

    CChartCtrl chart_;
    SampleStore store_;
    MeasurementRecord record_;
};

// The slider rule and the points it draws: x 0..N-1, y the newest N samples, newest last.
TEST_F(ChartCtrlTest, WaveformsFollowTheDrawLength) {
    const struct {
        int position;
        int points;
    } cases[] = {{100, 2048}, {0, 10}, {37, 757}, {50, 1024}};
    for (const auto& c : cases) {
        const int replots = chart_.replotCount();
        chart_.DrawWaveforms(store_, DrawLengthFromSlider(c.position), 0, record_);
        EXPECT_EQ(chart_.replotCount(), replots + 1) << "one redraw per rebuild";
        ASSERT_EQ(chart_.graphCount(), 3);
        for (int axis = 0; axis < 3; ++axis) {
            QCPGraph* series = chart_.HeldSeries(axis);
            ASSERT_NE(series, nullptr);
            ASSERT_EQ(series->dataCount(), c.points) << "slider " << c.position;
            const auto last = series->data()->constEnd() - 1;
            EXPECT_EQ(series->data()->constBegin()->key, 0);
            EXPECT_EQ(last->key, c.points - 1);
            EXPECT_EQ(last->value, store_.Newest(axis, 1)[0]);
        }
        EXPECT_EQ((chart_.HeldSeries(kAxisX)->data()->constEnd() - 1)->value, 0.5);
        // The extremes of what was drawn go into the record.
        EXPECT_DOUBLE_EQ(record_.max[kAxisX], 0.5);
        EXPECT_DOUBLE_EQ(record_.min[kAxisX], 0.5 - (c.points - 1) * 0.001);
        EXPECT_EQ(record_.max[kAxisZ], -0.25);
        EXPECT_EQ(record_.min[kAxisZ], -0.25);
    }
    EXPECT_EQ(chart_.HeldSeries(kAxisX)->pen().color(), QColor(255, 0, 0));
    EXPECT_EQ(chart_.HeldSeries(kAxisY)->pen().color(), QColor(0, 139, 0));
    EXPECT_EQ(chart_.HeldSeries(kAxisZ)->pen().color(), QColor(0, 0, 0));
    EXPECT_EQ(chart_.HeldSeries(kAxisZ)->pen().width(), 1);
}

// Places never filled with a received sample are not drawn: the newest samples keep their
// place at the right end. Once a rate is known the keys are seconds.
TEST_F(ChartCtrlTest, OnlyReceivedSamplesAreDrawn) {
    SampleStore fresh;
    chart_.DrawWaveforms(fresh, 2048, 0, record_);
    EXPECT_TRUE(chart_.EverDrawn(kAxisX));
    EXPECT_EQ(chart_.HeldSeries(kAxisX)->dataCount(), 0);
    EXPECT_EQ(chart_.BottomAxisTitle(), QStringLiteral("Count"));
    for (int i = 0; i < 300; ++i) {
        fresh.Append(0.1, 0.2, 0.3);
    }
    chart_.DrawWaveforms(fresh, 2048, 0, record_);
    const auto data = chart_.HeldSeries(kAxisY)->data();
    ASSERT_EQ(data->size(), 300);
    EXPECT_EQ(data->constBegin()->key, 1748);
    EXPECT_EQ((data->constEnd() - 1)->key, 2047);
    EXPECT_EQ(chart_.xAxis->range(), QCPRange(0, 2047));
    EXPECT_EQ(record_.min[kAxisY], 0.2) << "no zero from an empty place";

    chart_.DrawWaveforms(fresh, 100, 200, record_);
    EXPECT_EQ(chart_.BottomAxisTitle(), QStringLiteral("Time (s)"));
    ASSERT_EQ(chart_.HeldSeries(kAxisZ)->dataCount(), 100);
    EXPECT_DOUBLE_EQ((chart_.HeldSeries(kAxisZ)->data()->constEnd() - 1)->key, 99 / 200.0);
}

// fftLength 128 at 50 Hz: 64 points from 0 Hz up to 63 x 50 / 128; minimum fields 0.
TEST_F(ChartCtrlTest, SpectraOfTheAnalysedLength) {
    FrequencyEstimator spectra;
    ASSERT_EQ(spectra.fftLength(), 128);
    spectra.Estimate(store_, record_);
    record_.min = {-1, -1, -1};
    chart_.DrawSpectra(SpectraOf(spectra), record_);
    for (int axis = 0; axis < 3; ++axis) {
        QCPGraph* series = chart_.HeldSeries(axis);
        ASSERT_NE(series, nullptr);
        ASSERT_EQ(series->dataCount(), 64);
        EXPECT_EQ(series->data()->constBegin()->key, 0);
        EXPECT_DOUBLE_EQ((series->data()->constEnd() - 1)->key, 63 * 50.0 / 128);
        EXPECT_EQ(record_.min[axis], 0);
        double largest = 0;
        for (int k = 0; k < 64; ++k) {
            largest = std::max(largest, spectra.spectrum(axis)[k]);
        }
        EXPECT_EQ(record_.max[axis], largest);
    }
    EXPECT_GT(record_.max[kAxisY], 0.9) << "the sine of Y peaks near 1";
}

// A removed series is never touched again: hiding checks that the chart still holds it.
TEST_F(ChartCtrlTest, HiddenSeriesStayAwayUntilShown) {
    EXPECT_FALSE(chart_.EverDrawn(kAxisX));
    chart_.DrawWaveforms(store_, 100, 0, record_);
    record_.max[kAxisX] = 7;
    chart_.HideSeries(kAxisX);
    EXPECT_EQ(chart_.HeldSeries(kAxisX), nullptr);
    EXPECT_EQ(chart_.graphCount(), 2);
    EXPECT_TRUE(chart_.EverDrawn(kAxisX));
    chart_.DrawWaveforms(store_, 100, 0, record_);
    EXPECT_EQ(chart_.graphCount(), 2);
    EXPECT_EQ(record_.max[kAxisX], 7) << "a hidden axis keeps its extremes";
    chart_.ShowSeries(kAxisX);
    chart_.HideSeries(kAxisX);  // shown again but not yet redrawn: only the flag changes
    EXPECT_FALSE(chart_.Flags().showAxis[kAxisX]);
    EXPECT_EQ(chart_.graphCount(), 2);
}

TEST_F(ChartCtrlTest, CrossHairFollowsTheMouseWithThePointerHidden) {
    chart_.DrawWaveforms(store_, 2048, 0, record_);
    chart_.ToggleCrossHair();
    ASSERT_NE(chart_.crossHair(), nullptr);
    EXPECT_EQ(chart_.crossHair()->x(), 0);
    EXPECT_EQ(chart_.crossHair()->y(), 0);
    const QPointF at = PixelOf(1000, 0.25);
    SendMouse(&chart_, QEvent::MouseMove, at);
    EXPECT_NEAR(chart_.crossHair()->x(), 1000, 5);
    EXPECT_NEAR(chart_.crossHair()->y(), 0.25, 0.02);
    EXPECT_EQ(chart_.cursor().shape(), Qt::BlankCursor);
    chart_.ShowMousePointer();
    EXPECT_NE(chart_.cursor().shape(), Qt::BlankCursor);
    chart_.ToggleCrossHair();
    EXPECT_EQ(chart_.crossHair(), nullptr);
    EXPECT_TRUE(chart_.Flags().crossHairOff);
}

// Both rulers appear a third of the way into the visible range and are dragged with the
// left button; their listeners see every move, and the readouts measure against them.
TEST_F(ChartCtrlTest, RulersAreDraggedWithTheMouse) {
    chart_.DrawWaveforms(store_, 2048, 100, record_);  // 0 to 20.47 s
    const QCPRange keys = chart_.xAxis->range();
    const QCPRange values = chart_.yAxis->range();
    chart_.ToggleYRuler();
    chart_.ToggleXRuler();
    ASSERT_NE(chart_.yRuler(), nullptr);
    ASSERT_NE(chart_.xRuler(), nullptr);
    EXPECT_DOUBLE_EQ(chart_.yRuler()->position(), keys.lower + keys.size() / 3);
    EXPECT_DOUBLE_EQ(chart_.xRuler()->position(), values.lower + values.size() / 3);

    Drag(&chart_, PixelOf(chart_.yRuler()->position(), 0.7), PixelOf(15, 0.7), Qt::LeftButton);
    EXPECT_NEAR(chart_.yRuler()->position(), 15, 0.05);
    const double xRulerAt = chart_.xRuler()->position();
    Drag(&chart_, PixelOf(8, xRulerAt), PixelOf(8, -0.5), Qt::LeftButton);
    EXPECT_NEAR(chart_.xRuler()->position(), -0.5, 0.02);

    chart_.ToggleCrossHair();
    const auto texts = chart_.ReadoutTexts(true);
    EXPECT_EQ(texts[0], QStringLiteral("xPos:0.000s"));
    const double xDiff = texts[2].mid(6).chopped(1).toDouble();
    const double yDiff = texts[3].mid(6).chopped(1).toDouble();
    EXPECT_NEAR(xDiff, 15.0, 0.05);
    EXPECT_NEAR(yDiff, 0.5, 0.02);
    // Switched off and on again, the vertical ruler starts over where it is seen.
    chart_.ToggleYRuler();
    chart_.ToggleYRuler();
    EXPECT_DOUBLE_EQ(chart_.yRuler()->position(), keys.lower + keys.size() / 3);
}

// Each view keeps its own cross-hair and ruler positions: a time never shows up as a
// frequency. The readouts are told of every move and of the switch, and say "Hz" and the
// value unit.
TEST_F(ChartCtrlTest, CursorPositionsBelongToTheirView) {
    int told = 0;
    chart_.SetCursorsMovedHandler([&] { ++told; });
    chart_.DrawWaveforms(store_, 2048, 100, record_);
    chart_.ToggleCrossHair();
    chart_.ToggleYRuler();
    Drag(&chart_, PixelOf(chart_.yRuler()->position(), 0), PixelOf(15, 0), Qt::LeftButton);
    SendMouse(&chart_, QEvent::MouseMove, PixelOf(10, 0.25));
    EXPECT_GE(told, 4) << "cross-hair on, ruler on, ruler dragged, cross-hair moved";
    const int beforeSwitch = told;

    FrequencyEstimator spectra;
    spectra.SetRateAndLength(100, 1024);
    spectra.Estimate(store_, record_);
    chart_.ShowView(ChartViewKind::Spectrum);
    EXPECT_GT(told, beforeSwitch);
    EXPECT_EQ(chart_.BottomAxisTitle(), QStringLiteral("Frequency (Hz)"));
    chart_.DrawSpectra(SpectraOf(spectra), record_);
    const QCPRange band = chart_.xAxis->range();
    EXPECT_DOUBLE_EQ(chart_.yRuler()->position(), band.lower + band.size() / 3)
        << "placed where it is seen, not at 15 s taken as 15 Hz";
    EXPECT_EQ(chart_.crossHair()->x(), 0);
    auto texts = chart_.ReadoutTexts(false);
    EXPECT_EQ(texts[0], QStringLiteral("xPos:0.000Hz"));
    EXPECT_EQ(texts[2], QString("xDiff:%1Hz").arg(band.lower + band.size() / 3, 0, 'f', 3));
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral("m/s2")));
    SendMouse(&chart_, QEvent::MouseMove, PixelOf(12.5, 0.25));
    EXPECT_NEAR(chart_.crossHair()->x(), 12.5, 0.1);

    chart_.ShowView(ChartViewKind::Time);
    chart_.DrawWaveforms(store_, 2048, 100, record_);
    EXPECT_EQ(chart_.BottomAxisTitle(), QStringLiteral("Time (s)"));
    EXPECT_NEAR(chart_.yRuler()->position(), 15, 0.05);
    EXPECT_NEAR(chart_.crossHair()->x(), 10, 0.05);
    texts = chart_.ReadoutTexts(true);
    EXPECT_NEAR(texts[2].mid(6).chopped(1).toDouble(), 5, 0.1);
    EXPECT_TRUE(texts[3].endsWith(QStringLiteral("g")));

    // A new rate keeps the positions on their samples.
    chart_.DrawWaveforms(store_, 2048, 200, record_);
    EXPECT_NEAR(chart_.yRuler()->position(), 7.5, 0.03);
    EXPECT_NEAR(chart_.crossHair()->x(), 5, 0.03);
}

TEST_F(ChartCtrlTest, LeftDragZoomsRightDragPansDoubleClickRestores) {
    chart_.DrawWaveforms(store_, 2048, 0, record_);
    const QCPRange fullX = chart_.xAxis->range();
    const QCPRange fullY = chart_.yAxis->range();
    Drag(&chart_, PixelOf(500, 0.5), PixelOf(1000, -0.5), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_NEAR(chart_.xAxis->range().lower, 500, 5);
    EXPECT_NEAR(chart_.xAxis->range().upper, 1000, 5);
    EXPECT_NEAR(chart_.yAxis->range().upper, 0.5, 0.02);

    const QCPRange zoomed = chart_.xAxis->range();
    const QPointF from = PixelOf(700, 0);
    Drag(&chart_, from, from + QPointF(-100, 0), Qt::RightButton);
    EXPECT_GT(chart_.xAxis->range().lower, zoomed.lower + 10);
    EXPECT_NEAR(chart_.xAxis->range().size(), zoomed.size(), 1e-9);

    SendMouse(&chart_, QEvent::MouseButtonDblClick, from, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(chart_.xAxis->range(), fullX);
    EXPECT_EQ(chart_.yAxis->range(), fullY);

    // The next rebuild takes the automatic range again anyway.
    Drag(&chart_, PixelOf(500, 0.5), PixelOf(1000, -0.5), Qt::LeftButton);
    chart_.DrawWaveforms(store_, 2048, 0, record_);
    EXPECT_EQ(chart_.xAxis->range(), fullX);
}

// After the listener is attached, a press on a drawn point labels it with its value; a
// press beside the points does nothing; the next drawing takes the labels away.
TEST_F(ChartCtrlTest, PressOnAPointLabelsIt) {
    chart_.DrawWaveforms(store_, 20, 0, record_);
    const QPointF newestX = PixelOf(19, 0.5);
    SendMouse(&chart_, QEvent::MouseButtonPress, newestX, Qt::LeftButton, Qt::LeftButton);
    SendMouse(&chart_, QEvent::MouseButtonRelease, newestX, Qt::LeftButton);
    EXPECT_TRUE(chart_.pointLabelListener().labels().empty()) << "not attached yet";

    chart_.AttachPointLabels();
    SendMouse(&chart_, QEvent::MouseButtonPress, newestX, Qt::LeftButton, Qt::LeftButton);
    SendMouse(&chart_, QEvent::MouseButtonRelease, newestX, Qt::LeftButton);
    ASSERT_EQ(chart_.pointLabelListener().labels().size(), 1u);
    EXPECT_EQ(chart_.pointLabelListener().LabelText(0),
              QString(18, QLatin1Char(' ')) + QStringLiteral("Y=0.5"));
    EXPECT_EQ(chart_.pointLabelListener().labels()[0].pointIndex, 19);

    SendMouse(&chart_, QEvent::MouseButtonPress, PixelOf(9.5, 0.9), Qt::LeftButton, Qt::LeftButton);
    SendMouse(&chart_, QEvent::MouseButtonRelease, PixelOf(9.5, 0.9), Qt::LeftButton);
    EXPECT_EQ(chart_.pointLabelListener().labels().size(), 1u);

    chart_.DrawWaveforms(store_, 20, 0, record_);
    EXPECT_TRUE(chart_.pointLabelListener().labels().empty());
}

bool HasColour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb()) {
                return true;
            }
        }
    }
    return false;
}

// The picture is 800 x 360 whatever the chart's size, shows the series but never the
// cursors, and leaves the chart on the screen as it was.
TEST_F(ChartCtrlTest, PictureHasTheSeriesButNoCursors) {
    QTemporaryDir folder;
    chart_.DrawWaveforms(store_, 2048, 0, record_);
    chart_.ToggleCrossHair();
    SendMouse(&chart_, QEvent::MouseMove, PixelOf(1000, 0.25));
    chart_.ToggleXRuler();
    chart_.ToggleYRuler();
    const QRect plotArea = chart_.axisRect()->rect();

    const PictureResult result = chart_.ExportPicture(folder.path(), QStringLiteral("VT5200"));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    const QString path = result.path;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/.*/VT5200_Wave_shape_\\d{14}\\.png$"))
                    .match(path)
                    .hasMatch())
        << path.toStdString();
    const QImage picture(path);
    ASSERT_EQ(picture.size(), QSize(800, 360));
    EXPECT_TRUE(HasColour(picture, QColor(255, 0, 0)));
    EXPECT_TRUE(HasColour(picture, QColor(0, 139, 0)));
    EXPECT_TRUE(HasColour(picture, QColor(0, 0, 0)));
    EXPECT_FALSE(HasColour(picture, QColor(160, 82, 45)));
    EXPECT_EQ(chart_.axisRect()->rect(), plotArea);
    EXPECT_NE(chart_.crossHair(), nullptr);
    // The cross-hair's grey also appears in smoothed text, so compare with a picture taken
    // without any cursor: they are the same.
    chart_.ToggleCrossHair();
    chart_.ToggleXRuler();
    chart_.ToggleYRuler();
    QTemporaryDir bare;
    const QImage withoutCursors(chart_.ExportPicture(bare.path(), QStringLiteral("VT5200")).path);
    EXPECT_EQ(picture, withoutCursors);
    chart_.ToggleXRuler();

    // The screen shows the cursors.
    const QImage screen = chart_.grab().toImage();
    EXPECT_TRUE(HasColour(screen, QColor(160, 82, 45)));
}

// A picture never replaces another: a second one in the same second takes the next free
// name. A missing folder is made; a folder that cannot be made is named with the reason.
TEST_F(ChartCtrlTest, PictureFilesAreNeverOverwritten) {
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("picture/of/today"));
    const QImage picture = chart_.Picture();
    const std::time_t now = 1709821501;
    const PictureResult first = SavePictureFile(picture, folder, QStringLiteral("VT5200"), now);
    ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    const PictureResult second = SavePictureFile(picture, folder, QStringLiteral("VT5200"), now);
    ASSERT_TRUE(second.error.isEmpty()) << second.error.toStdString();
    EXPECT_NE(first.path, second.path);
    EXPECT_TRUE(second.path.endsWith(QStringLiteral("_2.png"))) << second.path.toStdString();
    EXPECT_EQ(QImage(first.path).size(), QSize(800, 360));
    EXPECT_EQ(QImage(second.path).size(), QSize(800, 360));

    // A file where the folder should be: nothing written, the reason said.
    QFile blocker(root.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const PictureResult failed = SavePictureFile(
        picture, root.filePath(QStringLiteral("blocker/picture")), QStringLiteral("VT5200"), now);
    EXPECT_TRUE(failed.path.isEmpty());
    EXPECT_TRUE(failed.error.contains(QStringLiteral("blocker"))) << failed.error.toStdString();
    EXPECT_TRUE(failed.error.contains(QStringLiteral("Not a directory")))
        << failed.error.toStdString();
}

}  // namespace
}  // namespace velmora::test
