// The chart in the window against velmora-sim: live drawing on the timers, the value
// list's extremes, the view switch under the mouse, the frozen views after Stop drawing,
// the tool bar's commands, tips and pressed switches, the readouts and the picture.
#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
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
    CVelmoraDlg& OpenStreaming(const char* model = "VT5300", const char* rate = "200") {
        sim_ = StartSim("auto", {"--protocol", "Modbus03", "--model", model, "--mode", "auto",
                                 "--rate", rate, "--signal", "x=2:1.0,y=5:0.5,z=12.5:0.25"});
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
    QCPGraphData Point(int axis, int index) const {
        return *(chart_->HeldSeries(axis)->data()->constBegin() + index);
    }

    // A left-button press on a drawn point, as the mouse gives it.
    void PressOn(const QCPGraphData& point) {
        const QPointF at(chart_->xAxis->coordToPixel(point.key),
                         chart_->yAxis->coordToPixel(point.value));
        SendMouse(chart_, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(chart_, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }

    // The index of an axis's highest point beyond the first.
    int PeakIndex(int axis) const {
        const auto data = chart_->HeldSeries(axis)->data();
        const auto peak = std::max_element(
            data->constBegin() + 1, data->constEnd(),
            [](const QCPGraphData& a, const QCPGraphData& b) { return a.value < b.value; });
        return static_cast<int>(peak - data->constBegin());
    }

    std::unique_ptr<SimPeer> sim_;
    CChartCtrl* chart_ = nullptr;
    CToolbarDlg* toolbar_ = nullptr;
};

// Connected, the chart draws the three axes from the live store every 300 ms, over seconds
// once the rate is measured; samples not yet received are not drawn, the newest stays at
// the right end. The value list of "VT5100" shows the drawn extremes and their difference.
TEST_F(ChartWindowTest, LiveWaveformsAndTheirExtremes) {
    CVelmoraDlg& dlg = OpenStreaming("VT5100", "1000");
    ASSERT_TRUE(dlg.drawing());
    auto* list = qobject_cast<QTableWidget*>(dlg.Control(kCtlValueList));
    auto cell = [&](int row) {
        const QTableWidgetItem* item = list->item(row, 1);
        return item != nullptr ? item->text().toDouble() : 0.0;
    };
    // Max, Min and Vp of X: the sine's 1 and -1 g once a whole period has been drawn.
    ASSERT_TRUE(WaitUntil([&] { return cell(1) > 0.95 && cell(2) < -0.95; }, 8000));
    EXPECT_NEAR(cell(3), cell(1) - cell(2), 0.0015);
    ASSERT_TRUE(WaitUntil([&] { return chart_->BottomAxisTitle() == "Time (s)"; }, 8000));
    ASSERT_TRUE(WaitUntil([&] { return Points(kAxisX) == 2048; }, 8000));
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(Points(axis), 2048);
        EXPECT_DOUBLE_EQ(Point(axis, 2047).key, 2047.0 / dlg.measuredRate());
    }

    auto* slider = qobject_cast<QSlider*>(dlg.Control(kCtlDrawLength));
    slider->setValue(37);
    EXPECT_EQ(dlg.drawLength(), 757);
    ASSERT_TRUE(WaitUntil([&] { return Points(kAxisZ) == 757; }));
}

// The first draws after connecting show only what has been received: no flat line of
// zeros for places never filled.
TEST_F(ChartWindowTest, SamplesNeverReceivedAreNotDrawn) {
    CVelmoraDlg& dlg = OpenStreaming();
    ASSERT_TRUE(WaitUntil([&] { return Points(kAxisX) > 0; }, 8000));
    Press(kCmdStopDrawing);
    const int received = dlg.frozenSamples().Filled();
    ASSERT_LT(received, 2048) << "200 samples a second fill the history in ten";
    EXPECT_LE(Points(kAxisX), received);
    for (int i = 0; i < Points(kAxisX); ++i) {
        EXPECT_GT(Point(kAxisX, i).key, 0.0) << "nothing drawn at the left end";
    }
    // Stopped, the slider redraws the kept samples at once: every one received.
    qobject_cast<QSlider*>(dlg.Control(kCtlDrawLength))->setValue(99);
    EXPECT_EQ(Points(kAxisX), std::min(received, DrawLengthFromSlider(99)));
    qobject_cast<QSlider*>(dlg.Control(kCtlDrawLength))->setValue(0);
    EXPECT_EQ(Points(kAxisX), 10);
}

// Stopped, the view switch draws the chosen view at once from what was kept at the stop:
// the spectra with the bottom title "Frequency (Hz)", then the time view again.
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
    EXPECT_EQ(dlg.chartView(), ChartViewKind::Spectrum);
    EXPECT_EQ(Points(kAxisX), 512);
    EXPECT_EQ(chart_->BottomAxisTitle(), "Frequency (Hz)");
    EXPECT_EQ(dlg.measurements().record.min[kAxisY], 0);
    // The peak of each axis lies at its sine's frequency.
    const double frequencies[3] = {2, 5, 12.5};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(Point(axis, PeakIndex(axis)).key, frequencies[axis], 0.3) << "axis " << axis;
    }

    Pump(700);  // the live store moves on; the stopped time view does not
    ClickViewHalf(dlg, 0);
    EXPECT_EQ(dlg.chartView(), ChartViewKind::Time);
    EXPECT_EQ(chart_->BottomAxisTitle(), "Time (s)");
    const int drawn = std::min(2048, dlg.frozenSamples().Filled());
    ASSERT_EQ(Points(kAxisY), drawn);
    const double* frozen = dlg.frozenSamples().Newest(kAxisY, drawn);
    for (int i = 0; i < drawn; i += 97) {
        EXPECT_EQ(Point(kAxisY, i).value, frozen[i]);
    }
}

// After Stop drawing neither view is drawn again: the spectrum on the screen stays as it
// is, so a label put on its peak stays, and after switching views and back the same
// spectrum comes back and takes labels again. The frequency estimate goes on.
TEST_F(ChartWindowTest, StoppedSpectrumStaysAndTakesLabels) {
    CVelmoraDlg& dlg = OpenStreaming();
    ASSERT_TRUE(WaitUntil([&] { return dlg.estimator().nominalRate() == 200; }, 10000));
    ClickViewHalf(dlg, 1);
    ASSERT_TRUE(WaitUntil([&] { return Points(kAxisX) == 512; }));
    Press(kCmdStopDrawing);
    const QImage before = chart_->grab().toImage();
    const int rebuilds = chart_->replotCount();
    const unsigned long long published = dlg.measurements().PublishedCount();
    Pump(1200);
    EXPECT_GT(dlg.measurements().PublishedCount(), published) << "the sensor goes on";
    EXPECT_EQ(chart_->replotCount(), rebuilds);
    EXPECT_EQ(chart_->grab().toImage(), before);

    const int peak = PeakIndex(kAxisX);
    const QCPGraphData peakPoint = Point(kAxisX, peak);
    PressOn(peakPoint);
    ASSERT_EQ(chart_->pointLabelListener().labels().size(), 1u);
    EXPECT_TRUE(chart_->pointLabelListener().LabelText(0).endsWith(
        "Y=" + QString::number(peakPoint.value, 'g', 6)));
    Pump(1100);
    EXPECT_EQ(chart_->pointLabelListener().labels().size(), 1u) << "no redraw took it away";

    ClickViewHalf(dlg, 0);
    ClickViewHalf(dlg, 1);
    ASSERT_EQ(Points(kAxisX), 512);
    EXPECT_EQ(Point(kAxisX, peak).value, peakPoint.value) << "the spectrum of the stop";
    PressOn(Point(kAxisX, peak));
    EXPECT_EQ(chart_->pointLabelListener().labels().size(), 1u);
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
    EXPECT_GT(Points(kAxisY), 0);
    EXPECT_EQ(Points(kAxisZ), Points(kAxisY));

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

// Every switch of the tool bar shows its state: checkable, checked while on (for assistive
// tools too) and drawn pressed. Start and Stop drawing show which one holds, also after
// the port closes.
TEST_F(ChartWindowTest, SwitchesShowTheirState) {
    CVelmoraDlg& dlg = OpenStreaming();
    ASSERT_TRUE(WaitUntil([&] { return Points(kAxisZ) > 0; }, 8000));
    auto checked = [&](int command) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Button(command));
        EXPECT_TRUE(accessible != nullptr && accessible->state().checkable) << command;
        EXPECT_EQ(accessible->state().checked, Button(command)->isChecked()) << command;
        return Button(command)->isCheckable() && Button(command)->isChecked();
    };
    const struct {
        int command;
        bool onAtStart;
    } switches[] = {
        {kCmdCrossHair, false}, {kCmdXRuler, false}, {kCmdYRuler, false}, {kCmdBottomAxis, true},
        {kCmdLeftAxis, true},   {kCmdSeriesX, true}, {kCmdSeriesY, true}, {kCmdSeriesZ, true},
    };
    for (const auto& sw : switches) {
        EXPECT_EQ(checked(sw.command), sw.onAtStart) << sw.command;
        const QImage look = Button(sw.command)->grab().toImage();
        Press(sw.command);
        EXPECT_EQ(checked(sw.command), !sw.onAtStart) << sw.command;
        EXPECT_NE(Button(sw.command)->grab().toImage(), look) << "drawn otherwise " << sw.command;
        Press(sw.command);
        EXPECT_EQ(checked(sw.command), sw.onAtStart) << sw.command;
    }
    for (int command : {kCmdShowMouse, kCmdExportPicture}) {
        EXPECT_FALSE(Button(command)->isCheckable()) << command;
    }

    EXPECT_TRUE(checked(kCmdStartDrawing));
    EXPECT_FALSE(checked(kCmdStopDrawing));
    Press(kCmdStopDrawing);
    EXPECT_FALSE(checked(kCmdStartDrawing));
    EXPECT_TRUE(checked(kCmdStopDrawing));
    Press(kCmdStopDrawing);  // pressed again: still stopped
    EXPECT_TRUE(checked(kCmdStopDrawing));
    Press(kCmdStartDrawing);
    EXPECT_TRUE(checked(kCmdStartDrawing));
    qobject_cast<QAbstractButton*>(dlg.Control(kCtlOpen))->click();  // the port closes
    ASSERT_FALSE(dlg.portOpen());
    EXPECT_FALSE(checked(kCmdStartDrawing));
    EXPECT_TRUE(checked(kCmdStopDrawing));
}

// The readouts follow the cross-hair and the rulers as they move, not a timer: also with
// the port closed, in m/s2 after the unit switch, in Hz in the spectrum view. They are
// emptied when the cross-hair goes.
TEST_F(ChartWindowTest, ReadoutsFollowTheMouse) {
    CVelmoraDlg& dlg = OpenStreaming();
    ASSERT_TRUE(WaitUntil([&] { return chart_->BottomAxisTitle() == "Time (s)"; }, 8000));
    auto text = [&](int id) { return qobject_cast<QLabel*>(dlg.Control(id))->text(); };
    auto number = [&](int id, int prefix, int unit) {
        return text(id).mid(prefix).chopped(unit).toDouble();
    };
    EXPECT_TRUE(text(kCtlReadout1).isEmpty()) << "no cross-hair, no readouts";
    qobject_cast<QAbstractButton*>(dlg.Control(kCtlOpen))->click();  // the port closes
    ASSERT_FALSE(dlg.portOpen());
    Press(kCmdCrossHair);
    EXPECT_EQ(text(kCtlReadout1), "xPos:0.000s") << "at once, not on a tick";

    const QCPRange keys = chart_->xAxis->range();
    const double at = keys.lower + keys.size() * 0.6;
    SendMouse(chart_, QEvent::MouseMove,
              QPointF(chart_->xAxis->coordToPixel(at), chart_->yAxis->coordToPixel(0.5)));
    EXPECT_NEAR(number(kCtlReadout1, 5, 1), at, keys.size() / 100);
    EXPECT_NEAR(number(kCtlReadout2, 5, 1), 0.5, 0.02);
    EXPECT_TRUE(text(kCtlReadout2).endsWith("g"));
    Press(kCmdYRuler);
    EXPECT_NEAR(number(kCtlReadout3, 6, 1), at - (keys.lower + keys.size() / 3), keys.size() / 100);

    qobject_cast<QRadioButton*>(dlg.Control(kCtlUnitMs2))->click();
    EXPECT_TRUE(text(kCtlReadout2).endsWith("m/s2")) << text(kCtlReadout2).toStdString();
    EXPECT_TRUE(text(kCtlReadout4).endsWith("m/s2"));

    ClickViewHalf(dlg, 1);
    EXPECT_TRUE(text(kCtlReadout1).endsWith("Hz")) << text(kCtlReadout1).toStdString();
    const QCPRange band = chart_->xAxis->range();
    EXPECT_LE(number(kCtlReadout3, 6, 2), band.size()) << "no time carried into the spectrum";

    Press(kCmdCrossHair);
    for (int id : {kCtlReadout1, kCtlReadout2, kCtlReadout3, kCtlReadout4}) {
        EXPECT_TRUE(text(id).isEmpty());
    }
    SendMouse(chart_, QEvent::MouseMove, QPointF(chart_->width() / 2.0, chart_->height() / 2.0));
    EXPECT_TRUE(text(kCtlReadout1).isEmpty());
}

// Stop drawing lets a press on a point label it; Start drawing replaces the series.
TEST_F(ChartWindowTest, StopLabelsPointsStartDrawsAgain) {
    CVelmoraDlg& dlg = OpenStreaming();
    ASSERT_TRUE(WaitUntil([&] { return Points(kAxisX) > 10; }, 8000));
    qobject_cast<QSlider*>(dlg.Control(kCtlDrawLength))->setValue(0);
    ASSERT_TRUE(WaitUntil([&] { return Points(kAxisX) == 10; }));
    Press(kCmdStopDrawing);
    const QCPGraphData point = Point(kAxisX, 4);
    PressOn(point);
    ASSERT_FALSE(chart_->pointLabelListener().labels().empty());
    EXPECT_TRUE(chart_->pointLabelListener().LabelText(0).endsWith(
        "Y=" + QString::number(point.value, 'g', 6)));
    Press(kCmdStartDrawing);
    EXPECT_TRUE(dlg.drawing());
    EXPECT_TRUE(dlg.timerActive(kTimerDisplay));
    EXPECT_TRUE(dlg.timerActive(kTimerSpectrum));
    ASSERT_TRUE(WaitUntil([&] { return chart_->pointLabelListener().labels().empty(); }));
}

// The scissors save the chart into the picture folder under the model's name, making the
// folder when it is missing; a second picture in the same second gets a name of its own.
// The window says where each went, or why it did not.
TEST_F(ChartWindowTest, PictureSaysWhereItWent) {
    CVelmoraDlg& dlg = OpenStreaming();
    ASSERT_TRUE(WaitUntil([&] { return Points(kAxisX) > 0; }, 8000));
    ClickViewHalf(dlg, 1);
    ASSERT_TRUE(QDir(Root() + "/picture").removeRecursively());
    Press(kCmdExportPicture);
    Press(kCmdExportPicture);
    ASSERT_TRUE(WaitUntil([&] { return messages_.size() >= 2; }));
    const QStringList files = QDir(Root() + "/picture").entryList({"VT5300_Wave_shape_*.png"});
    ASSERT_EQ(files.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString path = messages_[i].text.section(QStringLiteral("Picture saved: "), 1);
        EXPECT_TRUE(files.contains(QFileInfo(path).fileName())) << path.toStdString();
        EXPECT_EQ(QImage(path).size(), QSize(800, 360)) << path.toStdString();
        EXPECT_EQ(messages_[i].icon, QMessageBox::Information);
    }

    // A file in the folder's place: nothing saved, and the reason is said.
    ASSERT_TRUE(QDir(Root() + "/picture").removeRecursively());
    QFile blocker(Root() + "/picture");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Press(kCmdExportPicture);
    ASSERT_TRUE(WaitUntil([&] { return messages_.size() >= 3; }));
    EXPECT_TRUE(messages_[2].text.startsWith("The picture could not be saved: "))
        << messages_[2].text.toStdString();
    EXPECT_TRUE(messages_[2].text.contains(Root() + "/picture")) << messages_[2].text.toStdString();
    EXPECT_EQ(messages_[2].icon, QMessageBox::Warning);
}

}  // namespace
}  // namespace velmora::test
