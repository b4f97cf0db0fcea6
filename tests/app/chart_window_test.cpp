// The chart in the window against velmora-sim: live drawing on the timers, the value
// list's extremes, the view switch under the mouse, the tool bar's commands and tips,
// the readouts and the picture.
#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTableWidget>

#include "app/chart_commands.h"
#include "app/control_ids.h"
#include "app_fixture.h"
#include "chart_test_support.h"
#include "ui/bmp_button.h"
#include "ui/chart_ctrl.h"
#include "ui/toolbar_dlg.h"

namespace velmora::test {
namespace {

class ChartWindowTest : public AppTest {
  protected:
    // A window receiving three sines from a sensor in Auto-output.
    CVelmoraDlg& OpenStreaming(const char* model = "VT5300") {
        sim_ = StartSim("auto", {"--protocol", "Modbus03", "--model", model, "--mode", "auto",
                                 "--rate", "200", "--signal", "x=2:1.0,y=5:0.5,z=12.5:0.25"});
        WriteConfig(std::string("[Config]\nMODEL=") + model +
                    "\nPROTOCOL=1\nADDR=1\nCOM=1\nBAUD=2\nPARITY=0\n[Ports]\nCOM1=" +
                    LinkPath("auto") + "\n");
        CVelmoraDlg& dlg = OpenWindow();
        chart_ = dynamic_cast<CChartCtrl*>(dlg.Control(kCtlChart));
        toolbar_ = dynamic_cast<CToolbarDlg*>(dlg.Control(kCtlToolbarArea));
        EXPECT_NE(chart_, nullptr);
        EXPECT_NE(toolbar_, nullptr);
        return dlg;
    }

    QAbstractButton* Button(int command) const {
        return qobject_cast<QAbstractButton*>(toolbar_->Button(command));
    }
    QString Tip(int command) const { return toolbar_->Button(command)->accessibleName(); }
    void Press(int command) { Button(command)->click(); }

    // Hover over one half of the view switch and click it, as the mouse does.
    void ClickViewHalf(CVelmoraDlg& dlg, int half) {
        auto* viewSwitch = dynamic_cast<CBmpButton*>(dlg.Control(kCtlViewSwitch));
        const QPointF at(viewSwitch->width() * (half == 0 ? 0.25 : 0.75),
                         viewSwitch->height() / 2.0);
        SendMouse(viewSwitch, QEvent::MouseMove, at);
        SendMouse(viewSwitch, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(viewSwitch, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }

    int Points(int axis) const {
        QCPGraph* series = chart_->HeldSeries(axis);
        return series != nullptr ? series->dataCount() : -1;
    }

    std::unique_ptr<SimPeer> sim_;
    CChartCtrl* chart_ = nullptr;
    CToolbarDlg* toolbar_ = nullptr;
};

// Connected, the chart draws the three axes from the live store every 300 ms; the value
// list of "VT5100" shows the drawn extremes and their difference.
TEST_F(ChartWindowTest, LiveWaveformsAndTheirExtremes) {
    CVelmoraDlg& dlg = OpenStreaming("VT5100");
    ASSERT_TRUE(dlg.drawing());
    auto* list = qobject_cast<QTableWidget*>(dlg.Control(kCtlValueList));
    auto cell = [&](int row) {
        const QTableWidgetItem* item = list->item(row, 1);
        return item != nullptr ? item->text().toDouble() : 0.0;
    };
    // Max, Min and Vp of X: the sine's 1 and -1 g once a whole period has been drawn.
    ASSERT_TRUE(WaitUntil([&] { return cell(1) > 0.95 && cell(2) < -0.95; }, 8000));
    EXPECT_NEAR(cell(3), cell(1) - cell(2), 0.0015);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(Points(axis), 2048);
    }
    EXPECT_EQ(chart_->BottomAxisTitle(), "Count");

    auto* slider = qobject_cast<QSlider*>(dlg.Control(kCtlDrawLength));
    slider->setValue(37);
    EXPECT_EQ(dlg.drawLength(), 757);
    ASSERT_TRUE(WaitUntil([&] { return Points(kAxisZ) == 757; }));
}

// Stopped, the view switch draws the chosen view at once: the spectra with the bottom title
// "Frequecy (HZ)", then the time view again from the samples frozen at the stop.
TEST_F(ChartWindowTest, ViewSwitchWhileStopped) {
    CVelmoraDlg& dlg = OpenStreaming();
    // The spectrum's frequency axis follows the measured rate band: wait until it is 200 Hz
    // and a spectrum has been taken since.
    ASSERT_TRUE(WaitUntil([&] { return dlg.estimator().nominalRate() == 200; }, 10000));
    Pump(600);
    Press(kCmdStopDrawing);
    EXPECT_FALSE(dlg.drawing());
    EXPECT_FALSE(dlg.timerActive(kTimerDisplay));

    ClickViewHalf(dlg, 1);
    EXPECT_EQ(dlg.chartView(), 1);
    EXPECT_EQ(Points(kAxisX), 512);
    EXPECT_EQ(chart_->BottomAxisTitle(), "Frequecy (HZ)");
    EXPECT_EQ(dlg.measurements().record.min[kAxisY], 0);
    // The peak of each axis lies at its sine's frequency.
    const double frequencies[3] = {2, 5, 12.5};
    for (int axis = 0; axis < 3; ++axis) {
        const auto data = chart_->HeldSeries(axis)->data();
        const auto peak = std::max_element(
            data->constBegin() + 1, data->constEnd(),
            [](const QCPGraphData& a, const QCPGraphData& b) { return a.value < b.value; });
        EXPECT_NEAR(peak->key, frequencies[axis], 0.3) << "axis " << axis;
    }

    Pump(700);  // the live store moves on; the stopped time view does not
    ClickViewHalf(dlg, 0);
    EXPECT_EQ(dlg.chartView(), 0);
    EXPECT_EQ(chart_->BottomAxisTitle(), "Count");
    ASSERT_EQ(Points(kAxisY), 2048);
    const double* frozen = dlg.frozenSamples().Newest(kAxisY, 2048);
    const auto data = chart_->HeldSeries(kAxisY)->data();
    for (int i = 0; i < 2048; i += 97) {
        EXPECT_EQ((data->constBegin() + i)->value, frozen[i]);
    }
}

// Hiding X while drawing removes it at once and its tip flips; Y and Z go on. Showing it
// again while stopped in the spectrum view redraws every shown spectrum at once.
TEST_F(ChartWindowTest, SeriesToggles) {
    CVelmoraDlg& dlg = OpenStreaming();
    ASSERT_TRUE(WaitUntil([&] { return Points(kAxisX) > 0; }, 8000));
    EXPECT_EQ(Tip(kCmdSeriesX), "Hide X data");
    Press(kCmdSeriesX);
    EXPECT_EQ(Points(kAxisX), -1);
    EXPECT_EQ(Tip(kCmdSeriesX), "Show X data");
    const int before = chart_->replotCount();
    ASSERT_TRUE(WaitUntil([&] { return chart_->replotCount() > before + 1; }));
    EXPECT_EQ(Points(kAxisX), -1);
    EXPECT_EQ(Points(kAxisY), 2048);
    EXPECT_EQ(Points(kAxisZ), 2048);

    Press(kCmdStopDrawing);
    ClickViewHalf(dlg, 1);
    Press(kCmdSeriesX);
    EXPECT_EQ(Tip(kCmdSeriesX), "Hide X data");
    EXPECT_EQ(chart_->graphCount(), 3);
    EXPECT_EQ(Points(kAxisX), dlg.estimator().fftLength() / 2);
}

// Every button's tip (and accessible name) says what a press would do now.
TEST_F(ChartWindowTest, TipsFollowEachPress) {
    OpenStreaming();
    ASSERT_TRUE(WaitUntil([&] { return Points(kAxisZ) > 0; }, 8000));
    const struct {
        int command;
        const char* before;
        const char* after;
    } cases[] = {
        {kCmdCrossHair, "Enable cross-hair cursor", "Disable cross-hair cursor"},
        {kCmdXRuler, "Enable X-axis ruler", "Disable X-axis ruler"},
        {kCmdYRuler, "Enable Y-axis ruler", "Disable Y-axis ruler"},
        {kCmdBottomAxis, "Disable abscissa axis", "Enable abscissa axis"},
        {kCmdLeftAxis, "Disable ordinates axis", "Enable ordinates axis"},
        {kCmdSeriesY, "Hide Y data", "Show Y data"},
        {kCmdSeriesZ, "Hide Z data", "Show Z data"},
        {kCmdStartDrawing, "Start drawing", "Start drawing"},
        {kCmdShowMouse, "Show mouse", "Show mouse"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tip(c.command), c.before) << c.command;
        EXPECT_EQ(Button(c.command)->toolTip(), c.before) << c.command;
        Press(c.command);
        EXPECT_EQ(Tip(c.command), c.after) << c.command;
        Press(c.command);
        EXPECT_EQ(Tip(c.command), c.before) << c.command;
    }
    Press(kCmdBottomAxis);
    EXPECT_FALSE(chart_->xAxis->visible());
    Press(kCmdLeftAxis);
    EXPECT_FALSE(chart_->yAxis->visible());
}

// The readouts follow the cross-hair on the log-flush tick and are emptied when it goes.
TEST_F(ChartWindowTest, ReadoutsFollowTheCrossHair) {
    CVelmoraDlg& dlg = OpenStreaming();
    ASSERT_TRUE(WaitUntil([&] { return dlg.measuredRate() > 0 && Points(kAxisX) > 0; }, 8000));
    auto text = [&](int id) { return qobject_cast<QLabel*>(dlg.Control(id))->text(); };
    Pump(600);
    EXPECT_TRUE(text(kCtlReadout1).isEmpty()) << "no cross-hair, no readouts";
    Press(kCmdCrossHair);
    Press(kCmdStopDrawing);
    const QPointF at(chart_->xAxis->coordToPixel(400), chart_->yAxis->coordToPixel(0.5));
    SendMouse(chart_, QEvent::MouseMove, at);
    ASSERT_TRUE(WaitUntil([&] { return !text(kCtlReadout1).isEmpty(); }));
    const double seconds = 400.0 / dlg.measuredRate();
    EXPECT_NEAR(text(kCtlReadout1).mid(5).chopped(1).toDouble(), seconds, 0.05);
    EXPECT_TRUE(text(kCtlReadout1).endsWith("s"));
    EXPECT_NEAR(text(kCtlReadout2).mid(5).chopped(1).toDouble(), 0.5, 0.02);
    EXPECT_TRUE(text(kCtlReadout4).startsWith("yDiff:"));
    Press(kCmdCrossHair);
    for (int id : {kCtlReadout1, kCtlReadout2, kCtlReadout3, kCtlReadout4}) {
        EXPECT_TRUE(text(id).isEmpty());
    }
    Pump(600);
    EXPECT_TRUE(text(kCtlReadout1).isEmpty());
}

// Stop drawing lets a press on a point label it; Start drawing replaces the series.
TEST_F(ChartWindowTest, StopLabelsPointsStartDrawsAgain) {
    CVelmoraDlg& dlg = OpenStreaming();
    ASSERT_TRUE(WaitUntil([&] { return Points(kAxisX) == 2048; }, 8000));
    qobject_cast<QSlider*>(dlg.Control(kCtlDrawLength))->setValue(0);
    ASSERT_TRUE(WaitUntil([&] { return Points(kAxisX) == 10; }));
    Press(kCmdStopDrawing);
    const QCPGraphData point = *(chart_->HeldSeries(kAxisX)->data()->constBegin() + 4);
    const QPointF at(chart_->xAxis->coordToPixel(point.key),
                     chart_->yAxis->coordToPixel(point.value));
    SendMouse(chart_, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(chart_, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    ASSERT_FALSE(chart_->pointLabelListener().labels().empty());
    EXPECT_TRUE(chart_->pointLabelListener().LabelText(0).endsWith(
        "Y=" + QString::number(point.value, 'g', 6)));
    Press(kCmdStartDrawing);
    EXPECT_TRUE(dlg.drawing());
    EXPECT_TRUE(dlg.timerActive(kTimerDisplay));
    EXPECT_TRUE(dlg.timerActive(kTimerSpectrum));
    ASSERT_TRUE(WaitUntil([&] { return chart_->pointLabelListener().labels().empty(); }));
}

// The scissors save the chart into the picture folder under the model's name.
TEST_F(ChartWindowTest, PictureLandsInThePictureFolder) {
    CVelmoraDlg& dlg = OpenStreaming();
    ASSERT_TRUE(WaitUntil([&] { return Points(kAxisX) > 0; }, 8000));
    ClickViewHalf(dlg, 1);
    Press(kCmdExportPicture);
    const QStringList files = QDir(Root() + "/picture").entryList({"VT5300_Wave_shape_*.png"});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QImage(Root() + "/picture/" + files[0]).size(), QSize(800, 360));
}

}  // namespace
}  // namespace velmora::test
