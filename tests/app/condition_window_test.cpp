// The machine's condition in the window, against velmora-sim: zones of known sines in two
// profiles (the sensor's own velocity and one computed from the acceleration), "—" at a low
// rate, an alarm raised after its delay and cleared below its hysteresis (in the event log,
// a desktop notification and trend.sqlite), a trend database that cannot be written, and the
// settings of section "Condition" chosen in the window and read back.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QTableWidget>
#include <cmath>
#include <mutex>

#include "app/condition_session.h"
#include "app/control_ids.h"
#include "app/desktop_notifier.h"
#include "app_fixture.h"
#include "notification_bus.h"
#include "ui/alarm_button.h"
#include "ui/zone_cell.h"

namespace velmora::test {
namespace {

constexpr int kZoneCells[3] = {kCtlZoneX, kCtlZoneY, kCtlZoneZ};

// Rows of a query on a trend file, by the sqlite3 tool (read-only), one line each.
QStringList Sqlite(const QString& file, const QString& sql) {
    QProcess sqlite;
    sqlite.start("sqlite3", {"-readonly", file, sql});
    if (!sqlite.waitForFinished(10000) || sqlite.exitCode() != 0) {
        ADD_FAILURE() << "sqlite3: " << sqlite.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(sqlite.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

class ConditionWindowTest : public AppTest {
  protected:
    // A sensor in Auto-output and the window connected to it, with the [Condition] lines
    // given.
    CVelmoraDlg& OpenOnSensor(const std::string& model, int rate, const std::string& signal,
                              const std::string& condition = "",
                              std::vector<std::string> simOptions = {}) {
        std::vector<std::string> options = {
            "--protocol", "Modbus03",           "--model",  model, "--mode", "auto",
            "--rate",     std::to_string(rate), "--signal", signal};
        options.insert(options.end(), simOptions.begin(), simOptions.end());
        sim_ = StartSim("sensor", options);
        WriteConfig("[Config]\nLANGUAGE=EN\nMODEL=" + model +
                    "\nPROTOCOL=1\nADDR=1\nCOM=1\nBAUD=2\nPARITY=0\nPATH=" + DataPath() +
                    "\n[Ports]\nCOM1=" + LinkPath("sensor") + "\n[Condition]\n" + condition);
        CVelmoraDlg& dlg = OpenWindow();
        EXPECT_TRUE(dlg.portOpen());
        return dlg;
    }
    std::string DataPath() const { return (Root() + "/data").toStdString(); }
    QString TrendFile() const { return Root() + "/data/trend.sqlite"; }
    const ZoneDisplay& Shown(CVelmoraDlg& dlg, int axis) const {
        return dynamic_cast<CZoneCell*>(dlg.Control(kZoneCells[axis]))->shown();
    }
    bool ZonesAre(CVelmoraDlg& dlg, std::array<std::optional<Zone>, 3> zones) const {
        for (int axis = 0; axis < 3; ++axis) {
            if (Shown(dlg, axis).zone != zones[axis]) {
                return false;
            }
        }
        return true;
    }
    QString LabelText(CVelmoraDlg& dlg, int id) const {
        return qobject_cast<QLabel*>(dlg.Control(id))->text();
    }

    std::unique_ptr<SimPeer> sim_;
};

// 1 g at 50 Hz is 22.07 mm/s, zone D in every profile; 0.1 g is 2.207 mm/s, zone B for
// group 2 rigid and A for group 1 flexible. The sensor sends its own velocity; the profile
// chosen in the list takes effect the next second and is stored.
TEST_F(ConditionWindowTest, SensorVelocityZonesInTheProfileChosen) {
    CVelmoraDlg& dlg = OpenOnSensor("VT5300", 100, "x=50:1.0,y=50:0.1,z=50:0.01");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return ZonesAre(dlg, {Zone::D, Zone::B, Zone::A});
        },
        10000))
        << Shown(dlg, 0).tip.toStdString();
    EXPECT_EQ(Shown(dlg, 0).value, "22.07");
    EXPECT_EQ(Shown(dlg, 1).value, "2.21");
    EXPECT_EQ(Shown(dlg, 2).value, "0.22");
    // 9806.65 / (2π · 50) / √2 = 22.073 mm/s
    EXPECT_TRUE(Shown(dlg, 0).tip.contains("22.07")) << Shown(dlg, 0).tip.toStdString();
    EXPECT_TRUE(Shown(dlg, 0).tip.contains(" mm/s RMS")) << Shown(dlg, 0).tip.toStdString();
    EXPECT_TRUE(Shown(dlg, 0).tip.contains("D (damage)"));
    EXPECT_EQ(LabelText(dlg, kCtlConditionNote), "mm/s RMS, sensor");

    auto* profiles = qobject_cast<QComboBox*>(dlg.Control(kCtlProfile));
    const int flexible = profiles->findData("iso20816-3-group1-flexible");
    ASSERT_GE(flexible, 0);
    profiles->setCurrentIndex(flexible);
    emit profiles->activated(flexible);
    EXPECT_EQ(dlg.conditionSettings().profile.name, "iso20816-3-group1-flexible");
    EXPECT_NE(ReadConfig().find("[Condition]\nPROFILE=iso20816-3-group1-flexible\n"),
              std::string::npos)
        << ReadConfig();
    ASSERT_TRUE(WaitUntil([&] { return ZonesAre(dlg, {Zone::D, Zone::A, Zone::A}); }, 5000));
    EXPECT_EQ(Shown(dlg, 1).value, "2.21");
}

// Without the sensor's velocity ("VT5200" sends acceleration only) the velocity is computed
// from the samples over 10 Hz to half the rate, and the band is said: 10–100 Hz at 200 Hz.
TEST_F(ConditionWindowTest, VelocityComputedOverTheBandTheRateAllows) {
    CVelmoraDlg& dlg = OpenOnSensor("VT5200", 200, "x=50:1.0,y=50:0.1,z=20:0.01");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return ZonesAre(dlg, {Zone::D, Zone::B, Zone::A});
        },
        10000))
        << Shown(dlg, 0).tip.toStdString();
    const ConditionSecond& second = dlg.condition().last();
    EXPECT_EQ(second.source, VelocitySource::Computed);
    ASSERT_TRUE(second.velocityRms[0] && second.velocityRms[1]);
    EXPECT_NEAR(*second.velocityRms[0], 22.07, 0.22);
    EXPECT_NEAR(*second.velocityRms[1], 2.207, 0.022);
    EXPECT_EQ(LabelText(dlg, kCtlConditionNote), "mm/s 10–100 Hz");
    EXPECT_TRUE(Shown(dlg, 0).tip.contains("10–100 Hz")) << Shown(dlg, 0).tip.toStdString();
}

// Below 50 Hz nothing is judged: "—" on every axis, and the tip says why.
TEST_F(ConditionWindowTest, LowRateShowsADashAndWhy) {
    CVelmoraDlg& dlg = OpenOnSensor("VT5100", 25, "x=5:1.0,y=5:0.5,z=5:0.25");
    ASSERT_TRUE(WaitUntil(
        [&] { return dlg.measuredRate() > 0 && dlg.condition().last().axes[0].samples > 0; },
        10000));
    Pump(1100);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(Shown(dlg, axis).value, "—");
        EXPECT_FALSE(Shown(dlg, axis).zone);
        EXPECT_TRUE(Shown(dlg, axis).tip.contains("too low to judge"))
            << Shown(dlg, axis).tip.toStdString();
    }
    EXPECT_EQ(dlg.condition().log().entries().size(), 0u);
}

// X drifts up through the alert level (2.8 mm/s for group 2 rigid) and back down. The alert
// is raised at the second consecutive second above it (DELAY=2) and clears only after two
// seconds below 2.8 × (1 − 40 %): the seconds between 1.68 and 2.8 keep it. The event log,
// the notification and the trend all have it.
TEST_F(ConditionWindowTest, AlarmRaisedAfterTheDelayAndClearedBelowTheHysteresis) {
    // A private session bus in this process brings Qt D-Bus's own threads, which are not
    // built for ThreadSanitizer and make its reports unreliable (they point at our locked
    // queues); under ThreadSanitizer the notification is left to DesktopNotifierTest.
#ifndef __SANITIZE_THREAD__
    NotificationBus bus;
    ASSERT_TRUE(bus.StartService()) << "no private session bus (dbus-daemon, scripts/setup.sh)";
    notificationBus_ = bus.address();
#endif
    // X: 0.19 g at 50 Hz is 4.19 mm/s at the drift's top, 1.26 at its bottom.
    CVelmoraDlg& dlg = OpenOnSensor("VT5300", 50, "x=50:0.19,y=50:0.01,z=50:0.01",
                                    "DELAY=2\nHYSTERESIS=40\nNOTIFY=1\n", {"--drift", "12:0.3:1"});
    const AlarmLog& log = dlg.condition().log();
    ASSERT_TRUE(
        WaitUntil([&] { return !log.entries().empty() && log.entries()[0].clearedMs; }, 30000));
    const AlarmLogEntry entry = log.entries()[0];
    EXPECT_EQ(entry.axis, 0);
    EXPECT_EQ(entry.level, AlarmLevel::Alert);
    EXPECT_GT(entry.valueMmS, 2.8);
    ASSERT_TRUE(entry.clearedValueMmS);
    EXPECT_LT(*entry.clearedValueMmS, 1.68);

    // The event log's row, newest first.
    auto* indicator = dynamic_cast<CAlarmButton*>(dlg.Control(kCtlAlarmState));
    indicator->click();
    ASSERT_NE(indicator->logDialog(), nullptr);
    QTableWidget* table = indicator->logDialog()->table();
    ASSERT_GE(table->rowCount(), 1);
    const int row = table->rowCount() - 1;
    EXPECT_EQ(table->item(row, 1)->text(), "X");
    EXPECT_EQ(table->item(row, 2)->text(), "Alert");
    EXPECT_EQ(table->item(row, 3)->text(), QString::number(entry.valueMmS, 'f', 3));
    EXPECT_FALSE(table->item(row, 4)->text().isEmpty());
    indicator->logDialog()->close();

#ifndef __SANITIZE_THREAD__
    ASSERT_TRUE(WaitUntil([&] { return !bus.received().empty(); }, 5000));
    EXPECT_EQ(bus.received()[0].summary, "Alert on axis X");
    EXPECT_EQ(bus.received()[0].urgency, 1);
#endif
    CloseWindow();  // the trend is written out

    // In the trend: the alarm's row, and the seconds around it as the monitor saw them.
    const QStringList alarms = Sqlite(
        TrendFile(), "SELECT axis, level, raised_ms, value_mm_s, cleared_ms FROM trend_alarm");
    ASSERT_GE(alarms.size(), 1);
    const QStringList alarm = alarms[0].split('|');
    ASSERT_EQ(alarm.size(), 5);
    EXPECT_EQ(alarm[0], "X");
    EXPECT_EQ(alarm[1], "alert");
    EXPECT_NEAR(alarm[3].toDouble(), entry.valueMmS, 1e-9);
    const qint64 raised = alarm[2].toLongLong();
    const qint64 cleared = alarm[4].toLongLong();
    ASSERT_GT(cleared, raised);
    const QStringList seconds =
        Sqlite(TrendFile(),
               "SELECT t_ms, velocity_rms_mm_s FROM trend_second WHERE axis = 'X' ORDER BY t_ms");
    int aboveBeforeRaise = 0;    // consecutive seconds above 2.8 up to the raise
    bool keptInTheBand = false;  // a second between 1.68 and 2.8 that did not clear it
    for (const QString& line : seconds) {
        const qint64 t = line.section('|', 0, 0).toLongLong();
        const double v = line.section('|', 1, 1).toDouble();
        if (t <= raised) {
            aboveBeforeRaise = v > 2.8 ? aboveBeforeRaise + 1 : 0;
        } else if (t < cleared && v < 2.8 && v > 1.68) {
            keptInTheBand = true;
        }
    }
    EXPECT_EQ(aboveBeforeRaise, 2);
    EXPECT_TRUE(keptInTheBand);
}

// A trend file that is no database: said once, in the panel's status and not in a box;
// recording and the live display go on; once the file is gone the trend resumes.
TEST_F(ConditionWindowTest, TrendThatCannotBeWrittenIsSaidOnceAndRecordingGoesOn) {
    static std::mutex warningsLock;
    static int trendWarnings = 0;
    trendWarnings = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            if (message.contains("the trend cannot be written")) {
                std::lock_guard<std::mutex> lock(warningsLock);
                ++trendWarnings;
            }
        });
    QDir().mkpath(Root() + "/data");
    QFile bogus(TrendFile());
    ASSERT_TRUE(bogus.open(QIODevice::WriteOnly));
    bogus.write(QByteArray(8192, 'x'));
    bogus.close();
    CVelmoraDlg& dlg = OpenOnSensor("VT5300", 100, "x=50:1.0,y=50:0.1,z=50:0.01");
    ASSERT_TRUE(WaitUntil([&] { return !dlg.trendTrouble().isEmpty(); }, 10000));
    EXPECT_TRUE(dlg.trendTrouble().contains("the file is not a database"))
        << dlg.trendTrouble().toStdString();
    EXPECT_EQ(LabelText(dlg, kCtlTrendStatus), "Trend not saved");
    qobject_cast<QAbstractButton*>(dlg.Control(kCtlStartStop))->click();
    const unsigned long long published = dlg.measurements().PublishedCount();
    Pump(3000);
    EXPECT_GT(dlg.measurements().PublishedCount(), published + 200);
    EXPECT_EQ(Shown(dlg, 0).zone, Zone::D);
    EXPECT_TRUE(messages_.empty()) << messages_[0].text.toStdString();

    // The file moved away: a new trend begins at the next attempt (every 5 s).
    ASSERT_TRUE(QFile::remove(TrendFile()));
    ASSERT_TRUE(WaitUntil([&] { return dlg.trendTrouble().isEmpty(); }, 10000));
    EXPECT_EQ(LabelText(dlg, kCtlTrendStatus), "");
    CloseWindow();
    qInstallMessageHandler(previous);
    EXPECT_EQ(trendWarnings, 1);
    EXPECT_GT(Sqlite(TrendFile(), "SELECT count(*) FROM trend_second")[0].toInt(), 0);
    // The recording went on all along.
    const QStringList csv = QDir(Root() + "/data").entryList({"*.csv"}, QDir::Files);
    ASSERT_EQ(csv.size(), 1);
    QFile recording(Root() + "/data/" + csv[0]);
    ASSERT_TRUE(recording.open(QIODevice::ReadOnly));
    EXPECT_GT(recording.readAll().count('\n'), 500);
}

// The profile list's choice is stored and read back at the next start; a broken value
// starts on the default; "Custom…" without boundaries asks for them first.
TEST_F(ConditionWindowTest, ProfileStoredReadBackAndBrokenValuesFallBack) {
    CVelmoraDlg& dlg = OpenWindow();
    auto* profiles = qobject_cast<QComboBox*>(dlg.Control(kCtlProfile));
    EXPECT_EQ(profiles->currentData().toString(), "iso20816-3-group2-rigid");
    EXPECT_EQ(profiles->count(), 9);
    const int classIII = profiles->findData("iso10816-1-class3");
    emit profiles->activated(classIII);
    CloseWindow();

    CVelmoraDlg& again = OpenWindow();
    profiles = qobject_cast<QComboBox*>(again.Control(kCtlProfile));
    EXPECT_EQ(profiles->currentData().toString(), "iso10816-1-class3");
    EXPECT_EQ(again.conditionSettings().Limits().alert, 4.5);
    // "Custom…" without boundaries: the settings come up, the profile stays until they are
    // given.
    emit profiles->activated(profiles->findData("custom"));
    auto* indicator = dynamic_cast<CAlarmButton*>(again.Control(kCtlAlarmState));
    ASSERT_NE(indicator->settingsDialog(), nullptr);
    EXPECT_TRUE(indicator->settingsDialog()->isVisible());
    EXPECT_TRUE(indicator->settingsDialog()->useCustom()->isChecked());
    EXPECT_EQ(profiles->currentData().toString(), "iso10816-1-class3");
    indicator->settingsDialog()->boundary(0)->setValue(1.0);
    indicator->settingsDialog()->boundary(1)->setValue(2.0);
    indicator->settingsDialog()->boundary(2)->setValue(5.0);
    indicator->settingsDialog()->accept();
    EXPECT_EQ(again.conditionSettings().profile.name, "custom");
    EXPECT_EQ(profiles->currentData().toString(), "custom");
    EXPECT_NE(ReadConfig().find("PROFILE=custom\n"), std::string::npos);
    EXPECT_NE(ReadConfig().find("CUSTOM=1,2,5\n"), std::string::npos);
    CloseWindow();

    WriteConfig("[Condition]\nPROFILE=\"no such profile\"\nCUSTOM=9,8,7\nDELAY=-3\nALERT=x\n");
    CVelmoraDlg& broken = OpenWindow();
    profiles = qobject_cast<QComboBox*>(broken.Control(kCtlProfile));
    EXPECT_EQ(profiles->currentData().toString(), "iso20816-3-group2-rigid");
    EXPECT_EQ(broken.conditionSettings().delaySeconds, 5);
    EXPECT_EQ(broken.conditionSettings().Limits().alert, 2.8);
}

// The settings dialog: levels that do not fit together are refused with the reason; those
// that do are stored and used at once.
TEST_F(ConditionWindowTest, SettingsDialogRefusesWhatDoesNotFitAndStoresTheRest) {
    CVelmoraDlg& dlg = OpenWindow();
    auto* indicator = dynamic_cast<CAlarmButton*>(dlg.Control(kCtlAlarmState));
    EXPECT_EQ(indicator->text(), "No alarm");
    indicator->click();
    ASSERT_NE(indicator->logDialog(), nullptr);
    indicator->EditSettings();
    CConditionSettingsDialog* settings = indicator->settingsDialog();
    ASSERT_NE(settings, nullptr);
    settings->alert()->setValue(5.0);
    settings->danger()->setValue(4.0);
    settings->accept();
    EXPECT_TRUE(settings->isVisible());
    EXPECT_FALSE(settings->problem().isEmpty());
    EXPECT_EQ(ReadConfig().find("ALERT"), std::string::npos);

    settings->alert()->setValue(3.0);
    settings->danger()->setValue(0);  // the profile's C/D
    settings->dangerOn()->setChecked(true);
    settings->hysteresis()->setValue(20);
    settings->delay()->setValue(10);
    settings->notify()->setChecked(true);
    settings->accept();
    EXPECT_FALSE(settings->isVisible());
    const std::string config = ReadConfig();
    EXPECT_NE(config.find("ALERT=3\n"), std::string::npos) << config;
    EXPECT_EQ(config.find("DANGER="), std::string::npos) << config;
    EXPECT_NE(config.find("HYSTERESIS=20\n"), std::string::npos) << config;
    EXPECT_NE(config.find("DELAY=10\n"), std::string::npos) << config;
    EXPECT_NE(config.find("NOTIFY=1\n"), std::string::npos) << config;
    const AlarmLimits limits = dlg.conditionSettings().Limits();
    EXPECT_EQ(limits.alert, 3.0);
    EXPECT_EQ(limits.danger, 4.5);
    EXPECT_EQ(limits.delaySeconds, 10);
}

}  // namespace
}  // namespace velmora::test
