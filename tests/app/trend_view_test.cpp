// The chart's trend view over a trend database of three hours made beforehand for the
// sensor the window reads (its port, model and address): the spans, zoom and pan with the
// mouse, the live end drawn again, zone bands and alarm marks, the cross-hair in local time
// and mm/s; and what it says when there is no trend.
#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <cmath>

#include "app/chart_commands.h"
#include "app/control_ids.h"
#include "app_fixture.h"
#include "chart_test_support.h"
#include "record/trend_writer.h"
#include "ui/bmp_button.h"
#include "ui/chart_ctrl.h"
#include "ui/toolbar_dlg.h"

namespace velmora::test {
namespace {

constexpr TrendTimeMs kSecondMs = 1000;

class TrendViewTest : public AppTest {
  protected:
    // Three hours of seconds ending now, X drifting through the zones, and one alarm that
    // held from 30 to 20 minutes ago.
    void MakeTrend(const std::string& port) {
        QDir().mkpath(Root() + "/data");
        TrendWriter writer((Root() + "/data/trend.sqlite").toStdString(), 1000);
        const std::vector<TrendSensorKey> sensors = {{port, "VT5300", 1}};
        nowMs_ = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
        startMs_ = nowMs_ - 3 * 3600 * kSecondMs;
        std::vector<TrendEntry> batch;
        for (TrendTimeMs t = startMs_; t < nowMs_; t += kSecondMs) {
            TrendEntry entry;
            entry.second.timeMs = t;
            for (int axis = 0; axis < kTrendAxes; ++axis) {
                TrendAxisSecond values;
                const double phase = 2 * M_PI * static_cast<double>(t - startMs_) / (3600 * 1000.0);
                values.velocityRmsMmS = axis == 0 ? 2.5 + 2.0 * std::sin(phase) : 0.5;
                const double v = *values.velocityRmsMmS;
                values.zone = v < 1.4 ? 'A' : v < 2.8 ? 'B' : v < 4.5 ? 'C' : 'D';
                values.accRmsG = v / 22.07;
                values.accPeakG = values.accRmsG * 1.41;
                values.dominantHz = 50;
                entry.second.axes[axis] = values;
            }
            batch.push_back(entry);
        }
        TrendEntry raised;
        raised.kind = TrendEntry::Kind::AlarmRaised;
        raised.level = TrendAlarmLevel::Alert;
        raised.timeMs = nowMs_ - 30 * 60 * kSecondMs;
        raised.valueMmS = 3.1;
        TrendEntry cleared = raised;
        cleared.kind = TrendEntry::Kind::AlarmCleared;
        cleared.timeMs = nowMs_ - 20 * 60 * kSecondMs;
        batch.push_back(raised);
        batch.push_back(cleared);
        writer.Write(batch, sensors);
    }
    CChartCtrl* Chart(CVelmoraDlg& dlg) const {
        return dynamic_cast<CChartCtrl*>(dlg.Control(kCtlChart));
    }
    void Click(CVelmoraDlg& dlg, int id) {
        qobject_cast<QAbstractButton*>(dlg.Control(id))->click();
    }
    // Waits for the next draw of the trend.
    bool NextDraw(CVelmoraDlg& dlg, int timeoutMs = 5000) {
        const int draws = dlg.trendDraws();
        return WaitUntil([&] { return dlg.trendDraws() > draws; }, timeoutMs);
    }
    QPointF PlotPoint(CChartCtrl* chart, double xShare, double yShare) const {
        const QRect area = chart->axisRect()->rect();
        return {area.left() + area.width() * xShare, area.top() + area.height() * yShare};
    }

    TrendTimeMs nowMs_ = 0;
    TrendTimeMs startMs_ = 0;
};

TEST_F(TrendViewTest, SpansZoomPanLiveEndAndReadouts) {
    auto sim = StartSim("sensor", {"--protocol", "Modbus03", "--model", "VT5300", "--mode", "auto",
                                   "--rate", "50", "--signal", "x=50:0.1,y=50:0.02,z=50:0.02"});
    MakeTrend(LinkPath("sensor"));
    WriteConfig(
        "[Config]\nLANGUAGE=EN\nMODEL=VT5300\nPROTOCOL=1\nADDR=1\nCOM=1\nBAUD=2\nPARITY=0\n"
        "PATH=" +
        (Root() + "/data").toStdString() + "\n[Ports]\nCOM1=" + LinkPath("sensor") + "\n");
    CVelmoraDlg& dlg = OpenWindow();
    ASSERT_TRUE(dlg.portOpen());
    CChartCtrl* chart = Chart(dlg);

    // The last hour, at the seconds level: the points, four zone bands, the alarm's mark.
    Click(dlg, kCtlTrendTab);
    ASSERT_TRUE(NextDraw(dlg));
    EXPECT_EQ(dlg.chartView(), ChartViewKind::Trend);
    EXPECT_EQ(dynamic_cast<CBmpButton*>(dlg.Control(kCtlViewSwitch))->chartView(), 2);
    EXPECT_TRUE(dlg.Control(kCtlSpanDay)->isVisible());
    EXPECT_TRUE(dlg.trendFollowing());
    EXPECT_NEAR(dlg.trendToS() - dlg.trendFromS(), 3600, 1);
    EXPECT_GE(chart->HeldSeries(0)->dataCount(), 3500);
    EXPECT_EQ(chart->trendBandCount(), 4);
    EXPECT_EQ(chart->trendAlarmMarkCount(), 1);
    EXPECT_EQ(chart->trendNote(), "");
    EXPECT_EQ(chart->BottomAxisTitle(), "Time");
    EXPECT_EQ(chart->LeftAxisTitle(), "Velocity (mm/s RMS)");
    EXPECT_NEAR(chart->xAxis->range().upper, dlg.trendToS(), 1);

    // The live end is drawn again every few seconds while the sensor is read.
    ASSERT_TRUE(NextDraw(dlg, 8000));
    EXPECT_TRUE(dlg.trendFollowing());

    // A day: minutes; all of it: from its first minute.
    Click(dlg, kCtlSpanDay);
    ASSERT_TRUE(NextDraw(dlg));
    EXPECT_NEAR(dlg.trendToS() - dlg.trendFromS(), 86400, 1);
    EXPECT_GE(chart->HeldSeries(0)->dataCount(), 170);
    EXPECT_LE(chart->HeldSeries(0)->dataCount(), 200);
    Click(dlg, kCtlSpanAll);
    ASSERT_TRUE(NextDraw(dlg));
    // A minute's point sits in its middle; the first minute is the one the first second is in.
    EXPECT_NEAR(dlg.trendFromS(), static_cast<double>(startMs_ / 60000 * 60 + 30), 1);

    // Zoom into the middle of the last hour with the left button, pan with the right: the
    // view stays where the mouse put it and is read afresh for that range.
    Click(dlg, kCtlSpanHour);
    ASSERT_TRUE(NextDraw(dlg));
    const double hourFrom = dlg.trendFromS();
    Drag(chart, PlotPoint(chart, 0.25, 0.2), PlotPoint(chart, 0.5, 0.8), Qt::LeftButton);
    ASSERT_TRUE(NextDraw(dlg));
    EXPECT_FALSE(dlg.trendFollowing());
    EXPECT_NEAR(dlg.trendFromS(), hourFrom + 900, 30);
    EXPECT_NEAR(dlg.trendToS() - dlg.trendFromS(), 900, 30);
    EXPECT_NEAR(chart->xAxis->range().lower, dlg.trendFromS(), 1e-6);
    const double zoomedFrom = dlg.trendFromS();
    const double valueTop = chart->yAxis->range().upper;
    Drag(chart, PlotPoint(chart, 0.2, 0.5), PlotPoint(chart, 0.6, 0.5), Qt::RightButton);
    ASSERT_TRUE(NextDraw(dlg));
    EXPECT_NEAR(dlg.trendFromS(), zoomedFrom - 0.4 * 900, 30);
    EXPECT_NEAR(chart->yAxis->range().upper, valueTop, 1e-6);  // the values the zoom chose
    Pump(6000);  // away from the live end nothing moves
    EXPECT_FALSE(dlg.trendFollowing());
    EXPECT_NEAR(chart->xAxis->range().lower, zoomedFrom - 0.4 * 900, 30);

    // The cross-hair reads the local time and mm/s.
    auto* toolbar = dynamic_cast<CToolbarDlg*>(dlg.Control(kCtlToolbarArea));
    qobject_cast<QAbstractButton*>(toolbar->Button(kCmdCrossHair))->click();
    SendMouse(chart, QEvent::MouseMove, PlotPoint(chart, 0.5, 0.5));
    const QString x = qobject_cast<QLabel*>(dlg.Control(kCtlReadout1))->text();
    const QString y = qobject_cast<QLabel*>(dlg.Control(kCtlReadout2))->text();
    EXPECT_TRUE(QRegularExpression("^xPos:\\d\\d:\\d\\d:\\d\\d$").match(x).hasMatch())
        << x.toStdString();
    EXPECT_TRUE(y.startsWith("yPos:") && y.endsWith("mm/s")) << y.toStdString();
    qobject_cast<QAbstractButton*>(toolbar->Button(kCmdCrossHair))->click();

    // A double click gives the live end back.
    SendMouse(chart, QEvent::MouseButtonDblClick, PlotPoint(chart, 0.5, 0.5), Qt::LeftButton,
              Qt::LeftButton);
    ASSERT_TRUE(NextDraw(dlg));
    EXPECT_TRUE(dlg.trendFollowing());
    EXPECT_NEAR(dlg.trendToS() - dlg.trendFromS(), 3600, 1);

    // Back to the time view: the trend's marks and spans go.
    auto* viewSwitch = dynamic_cast<CBmpButton*>(dlg.Control(kCtlViewSwitch));
    const QPointF left(viewSwitch->width() * 0.25, viewSwitch->height() / 2.0);
    SendMouse(viewSwitch, QEvent::MouseMove, left);
    SendMouse(viewSwitch, QEvent::MouseButtonPress, left, Qt::LeftButton, Qt::LeftButton);
    SendMouse(viewSwitch, QEvent::MouseButtonRelease, left, Qt::LeftButton);
    EXPECT_EQ(dlg.chartView(), ChartViewKind::Time);
    EXPECT_EQ(chart->trendBandCount(), 0);
    EXPECT_FALSE(dlg.Control(kCtlSpanDay)->isVisible());
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(dlg.Control(kCtlTrendTab))->isChecked());
    EXPECT_NE(chart->BottomAxisTitle(), "Time");
}

// No database yet, and a database without this sensor: the view says so over the bands.
TEST_F(TrendViewTest, SaysWhenThereIsNoTrend) {
    CVelmoraDlg& dlg = OpenWindow();
    Click(dlg, kCtlTrendTab);
    ASSERT_TRUE(NextDraw(dlg));
    EXPECT_EQ(Chart(dlg)->trendNote(), "No trend yet: it is written while the port is open.");
    EXPECT_EQ(Chart(dlg)->trendBandCount(), 4);
    CloseWindow();

    MakeTrend("/dev/some-other-port");
    CVelmoraDlg& other = OpenWindow();
    Click(other, kCtlTrendTab);
    ASSERT_TRUE(NextDraw(other));
    EXPECT_EQ(Chart(other)->trendNote(), "No trend of this sensor yet.");
}

}  // namespace
}  // namespace velmora::test
