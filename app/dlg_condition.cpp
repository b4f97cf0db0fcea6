// The machine's condition in the window: every second on the rate timer the sensor is judged
// as velmora-cli record judges it (severity per axis, zones, alarms), the condition panel
// shows it, alarms go into the event log and, when asked for, into desktop notifications,
// and the trend database of the data folder takes every second.
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <filesystem>

#include "app/condition_session.h"
#include "app/condition_views.h"
#include "app/control_ids.h"
#include "app/desktop_notifier.h"
#include "app/profile_names.h"
#include "app/queued_call.h"
#include "app/settings_keys.h"
#include "app/string_table.h"
#include "app/velmora_dlg.h"
#include "protocol/sensor_types.h"

namespace velmora {
namespace {

// The axis index 0, 1, 2 for X, Y, Z is shared by these cells, the names below and the arrays of
// ConditionSecond, so all must keep the same order.
constexpr int kZoneCells[3] = {kCtlZoneX, kCtlZoneY, kCtlZoneZ};
const QString kAxisNames[3] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
const QString kNoValue = QStringLiteral("—");

// Looks up texts marked with QT_TRANSLATE_NOOP, which marks them for extraction but does not
// translate. The lookup succeeds only if kTextContext is the context used in those marks.
QString Tr(const char* text) {
    return QCoreApplication::translate(kTextContext, text);
}

// Wall-clock time, for log entries and the trend; durations in JudgeCondition use the steady clock
// instead.
TrendTimeMs NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

QString LocalTime(TrendTimeMs ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Two decimals below 100, one from there on: 2.214 gives "2.21" and 123.46 gives "123.5". The
// choice is made before rounding, so 99.996 becomes "100.00".
QString MmPerSecond(double value) {
    return QString::number(value, 'f', value < 100 ? 2 : 1);
}

QString LevelName(AlarmLevel level) {
    switch (level) {
        case AlarmLevel::Alert:
            return Tr(QT_TRANSLATE_NOOP("Velmora", "Alert"));
        case AlarmLevel::Danger:
            return Tr(QT_TRANSLATE_NOOP("Velmora", "Danger"));
        case AlarmLevel::None:
            // Leaves the switch for the text after it. Without a default label, compilers can warn
            // when a new level is not handled.
            break;
    }
    return Tr(QT_TRANSLATE_NOOP("Velmora", "No alarm"));
}

// Four significant digits without trailing zeros: 10 and 416.67 give "10–416.7 Hz".
QString BandText(double low, double high) {
    return QStringLiteral("%1–%2 Hz").arg(low, 0, 'g', 4).arg(high, 0, 'g', 4);
}

// Why an axis has no velocity this second.
QString NoVelocityReason(const AxisCondition& axis, double rate) {
    // Tested before the rate, so an axis that received nothing is not explained by a low output
    // rate.
    if (axis.samples == 0) {
        return Tr(QT_TRANSLATE_NOOP("Velmora", "No measurement arrived this second."));
    }
    if (axis.status == VelocityStatus::RateTooLow) {
        return Tr(QT_TRANSLATE_NOOP(
                      "Velmora",
                      "The output rate is too low to judge: %1 Hz, at least 50 Hz is needed."))
            .arg(rate, 0, 'g', 4);
    }
    // Every remaining status ends up here, so a new VelocityStatus with another cause needs its
    // own branch above.
    return Tr(QT_TRANSLATE_NOOP("Velmora", "Not yet a full second of samples."));
}

}  // namespace

// Null when the control is absent or is not an indicator, which is why callers test the result
// before use.
AlarmIndicatorView* CVelmoraDlg::AlarmIndicator() const {
    return dynamic_cast<AlarmIndicatorView*>(Control(kCtlAlarmState));
}

std::string CVelmoraDlg::TrendFilePath() const {
    return (std::filesystem::path(dataPath_) / "trend.sqlite").string();
}

// Step 16, after the settings: the section "Condition", the panel, the trend view.
void CVelmoraDlg::SetUpCondition() {
    // Created first because Configure and ShowAlarms below dereference it; EndCondition tolerates
    // its absence.
    condition_ = std::make_unique<ConditionSession>();
    // The trend's writer thread reports; the window takes it over on its own thread.
    condition_->SetTrendReports(
        [this](const RecordFailure& failure) {
            qWarning(
                "velmora: the trend cannot be written to %s: %s; recording and the live "
                "display go on",
                failure.path.c_str(), failure.reason.c_str());
            // The posted call runs later on the window's thread, so it captures these converted
            // copies and not the `failure` reference. The path is decoded as a file name, the
            // reason as UTF-8.
            const QString path = QFile::decodeName(QByteArray::fromStdString(failure.path));
            const QString reason = QString::fromStdString(failure.reason);
            PostToThreadOf(this, [this, path, reason] {
                OnTrendTrouble(Tr(QT_TRANSLATE_NOOP("Velmora", "Trend not saved")),
                               Tr(QT_TRANSLATE_NOOP("Velmora",
                                                    "The trend cannot be written to %1: %2. "
                                                    "Recording and the live display go on; "
                                                    "the trend is tried again every 5 s."))
                                   .arg(path, reason));
            });
        },
        [this](const std::string& path, std::uint64_t lost) {
            qWarning("velmora: the trend is written to %s again (%llu entries could not be kept)",
                     path.c_str(), static_cast<unsigned long long>(lost));
            // Empty texts clear the trouble shown earlier; the number of lost entries goes to the
            // log output alone.
            PostToThreadOf(this, [this] { OnTrendTrouble(QString(), QString()); });
        });
    notifier_ = std::make_unique<DesktopNotifier>(options_.notificationBus);
    const ConditionSettingsRead read = ReadConditionSettings(settings_);
    // Problems are logged and do not stop the setup, since the settings read already hold the
    // fallbacks.
    for (const std::string& problem : read.problems) {
        qWarning("velmora: %s, section \"Condition\": %s", qUtf8Printable(settings_.path()),
                 problem.c_str());
    }
    conditionSettings_ = read.settings;
    condition_->Configure(conditionSettings_, NowMs());
    if (AlarmIndicatorView* indicator = AlarmIndicator()) {
        // The indicator keeps this callback, so it can still fire while the window is closing; the
        // settings are then left alone.
        indicator->SetUpIndicator([this](const ConditionSettings& chosen) {
            if (!closing_) {
                ApplyConditionSettings(chosen);
            }
        });
        indicator->ShowSettings(conditionSettings_);
    }
    if (QComboBox* profiles = Combo(kCtlProfile)) {
        // `activated` is emitted for a user's choice and not for setCurrentIndex, so
        // FillProfileList can rebuild the list without starting another selection.
        connect(profiles, &QComboBox::activated, this, [this](int index) {
            if (!closing_) {
                OnProfileSelected(index);
            }
        });
    }
    FillProfileList();
    ShowConditionIdle(Tr(QT_TRANSLATE_NOOP("Velmora", "The port is closed.")));
    ShowAlarms();
    SetUpTrendView();
}

// The user's new settings: stored, and the judgement starts afresh with them.
void CVelmoraDlg::ApplyConditionSettings(const ConditionSettings& chosen) {
    // Must come before the member is replaced: the write compares old with new, and after the
    // assignment nothing would differ.
    WriteConditionSettings(settings_, conditionSettings_, chosen);
    const bool wasEnabled = conditionSettings_.enabled;
    conditionSettings_ = chosen;
    condition_->Configure(chosen, NowMs());
    // JudgeCondition returns early while judging is off, so nothing later would replace the last
    // values or the trend trouble. Both are cleared here.
    if (!chosen.enabled) {
        condition_->Finish(NowMs());
        ShowConditionIdle(Tr(QT_TRANSLATE_NOOP(
            "Velmora", "The condition is not judged: it is switched off in the settings.")));
        OnTrendTrouble(QString(), QString());
    } else if (!wasEnabled && !portOpen_) {
        ShowConditionIdle(Tr(QT_TRANSLATE_NOOP("Velmora", "The port is closed.")));
    }
    if (AlarmIndicatorView* indicator = AlarmIndicator()) {
        indicator->ShowSettings(conditionSettings_);
    }
    FillProfileList();
    ShowAlarms();
    if (chartView_ == ChartViewKind::Trend) {
        RequestTrend(!trendFollowing_);  // the bands follow the profile
    }
}

// Rebuilds list and tip from conditionSettings_. Entries carry the profile's name as data and are
// found by it, so the translated display text plays no part in the selection.
void CVelmoraDlg::FillProfileList() {
    QComboBox* profiles = Combo(kCtlProfile);
    if (profiles == nullptr) {
        return;
    }
    profiles->clear();
    for (const SeverityProfile& profile : SeverityProfiles()) {
        profiles->addItem(ProfileDisplayName(profile), QString::fromStdString(profile.name));
    }
    // The custom entry exists even without boundaries; choosing it then leads to the settings
    // dialog through OnProfileSelected.
    profiles->addItem(conditionSettings_.custom
                          ? ProfileDisplayName(*conditionSettings_.custom)
                          : Tr(QT_TRANSLATE_NOOP("Velmora", "Custom boundaries…")),
                      QString::fromLatin1(kCustomProfileName.data()));
    const int chosen = profiles->findData(QString::fromStdString(conditionSettings_.profile.name));
    // findData returns -1 for a name that is not in the list; the first entry is then selected
    // instead of none.
    profiles->setCurrentIndex(std::max(chosen, 0));
    const SeverityProfile& profile = conditionSettings_.profile;
    // The merged limits, so the tip names the levels in force, including those taken from the
    // profile; 0 is shown as "off".
    const AlarmLimits limits = conditionSettings_.Limits();
    const auto level = [](double value) {
        return value > 0 ? QStringLiteral("%1 mm/s").arg(value, 0, 'g', 4)
                         : Tr(QT_TRANSLATE_NOOP("Velmora", "off"));
    };
    // Successive arg calls fill the lowest-numbered marker left, so their order must follow the
    // numbering. The call with two texts fills %4 and %5 together, and the bare percent sign after
    // %6 is no marker.
    profiles->setToolTip(Tr(QT_TRANSLATE_NOOP("Velmora",
                                              "Zones A/B %1, B/C %2, C/D %3 mm/s RMS; alert %4, "
                                              "danger %5; %6 % hysteresis, %7 s delay."))
                             .arg(profile.boundaryAB, 0, 'g', 4)
                             .arg(profile.boundaryBC, 0, 'g', 4)
                             .arg(profile.boundaryCD, 0, 'g', 4)
                             .arg(level(limits.alert), level(limits.danger))
                             .arg(conditionSettings_.hysteresisPercent)
                             .arg(conditionSettings_.delaySeconds));
}

void CVelmoraDlg::OnProfileSelected(int index) {
    QComboBox* profiles = Combo(kCtlProfile);
    const std::string name = profiles->itemData(index).toString().toStdString();
    // Changes go into a copy, because ApplyConditionSettings still needs the old settings to find
    // out what to write.
    ConditionSettings chosen = conditionSettings_;
    if (name == kCustomProfileName) {
        if (!conditionSettings_.custom) {
            // Boundaries first: the list shows the profile in use until they are given.
            FillProfileList();
            if (AlarmIndicatorView* indicator = AlarmIndicator()) {
                // The copy has the custom name but the current boundaries, so the dialog opens on
                // "custom" with numbers to start from. Showing the member again afterwards keeps
                // this temporary name from staying as the next starting point.
                ConditionSettings asked = conditionSettings_;
                asked.profile.name = std::string(kCustomProfileName);
                indicator->ShowSettings(asked);
                indicator->EditSettings();
                indicator->ShowSettings(conditionSettings_);
            }
            return;
        }
        chosen.profile = *conditionSettings_.custom;
    } else if (const auto profile = FindSeverityProfile(name)) {
        chosen.profile = *profile;
    }
    if (chosen.profile.name != conditionSettings_.profile.name ||
        chosen.profile.boundaryAB != conditionSettings_.profile.boundaryAB) {
        ApplyConditionSettings(chosen);
    }
}

// On the rate timer, after the rate tick: one second of the sensor judged.
void CVelmoraDlg::JudgeCondition() {
    if (!conditionSettings_.enabled || !portOpen_) {
        return;
    }
    // Handed over every second and before the judgement, so a changed dataPath_ takes effect with
    // the next judged second.
    condition_->UseTrendFile(TrendFilePath());
    const Measurements& measurements = session_.measurements();
    ConditionInput input;
    // The model index is clamped to 0 to 3 before the lookup, so -1, for example, gives the first
    // code instead of reading outside the table.
    input.sensor = {QFile::encodeName(session_.devicePath()).toStdString(),
                    kModelCodes[std::clamp(modelIndex(), 0, 3)], busAddress()};
    input.measurements = &measurements;
    // The sensor's own velocity counts only when both hold: a motion model, and measurements whose
    // freSource is the device.
    input.sensorVelocity =
        IsMotionModel(modelIndex()) && measurements.freSource == FreSource::Device;
    input.unitIsG = session_.context().unitIsG;
    input.rate = session_.channel().rateMeter().measuredRate;
    // Two clocks on purpose: `seconds` is steady and does not jump when the system time is set,
    // while `timeMs` is the date and time for people to read.
    input.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    input.timeMs = NowMs();
    const ConditionSecond& second = condition_->JudgeSecond(input);
    // The cells and notifications use this second's result. ShowAlarms takes the session's log
    // instead and so comes after JudgeSecond has dealt with the second.
    ShowCondition(second);
    NotifyAlarms(second);
    ShowAlarms();
}

void CVelmoraDlg::ShowCondition(const ConditionSecond& second) {
    const QString profile = ProfileDisplayName(conditionSettings_.profile);
    const double rate = session_.channel().rateMeter().measuredRate;
    QString band;
    for (int axis = 0; axis < 3; ++axis) {
        ZoneDisplay display;
        display.axis = kAxisNames[axis];
        const AxisCondition& condition = second.axes[axis];
        // Value and zone must both be there; with one missing the axis shows "—" and a reason.
        if (second.velocityRms[axis] && second.zones[axis]) {
            const double value = *second.velocityRms[axis];
            display.value = MmPerSecond(value);
            display.zone = second.zones[axis];
            const QString source = second.source == VelocitySource::Sensor
                                       ? Tr(QT_TRANSLATE_NOOP("Velmora", "as the sensor sends it"))
                                       : BandText(condition.bandLow, condition.bandHigh);
            // The note has room for one band and takes that of the first axis with a computed
            // value; each such axis has its own in the tip.
            if (second.source != VelocitySource::Sensor && band.isEmpty()) {
                band = BandText(condition.bandLow, condition.bandHigh);
            }
            // The five texts go in with one arg call, so something like "%1" inside a profile's
            // name stays plain text. The tip gives three decimals where the cell rounds further:
            // 2.214 against "2.21".
            display.tip = Tr(QT_TRANSLATE_NOOP("Velmora", "%1: %2 mm/s RMS (%3), zone %4 in %5."))
                              .arg(display.axis, QString::number(value, 'f', 3), source,
                                   ZoneMeaning(*display.zone), profile);
        } else {
            display.value = kNoValue;
            display.tip = display.axis + QStringLiteral(": ") + NoVelocityReason(condition, rate);
        }
        if (auto* cell = dynamic_cast<ZoneCellView*>(Control(kZoneCells[axis]))) {
            cell->ShowZone(display);
        }
    }
    // The band is said whenever it is known, so one narrower than 10–1000 Hz is seen at once.
    QString note = Tr(QT_TRANSLATE_NOOP("Velmora", "mm/s RMS"));
    QString tip = Tr(QT_TRANSLATE_NOOP("Velmora", "Velocity RMS in mm/s."));
    // Three outcomes: "mm/s RMS, sensor" for the sensor's own values, "mm/s 10–1000 Hz" for
    // computed ones with that band, and plain "mm/s RMS" when no axis has a computed value.
    if (second.source == VelocitySource::Sensor) {
        note += Tr(QT_TRANSLATE_NOOP("Velmora", ", sensor"));
        tip = Tr(QT_TRANSLATE_NOOP("Velmora", "Velocity RMS in mm/s as the sensor sends it."));
    } else if (!band.isEmpty()) {
        note = QStringLiteral("mm/s ") + band;
        tip = Tr(QT_TRANSLATE_NOOP("Velmora",
                                   "Velocity RMS in mm/s over %1, computed from the "
                                   "acceleration; up to half the output rate, at most 1000 Hz."))
                  .arg(band);
    }
    SetLabelText(kCtlConditionNote, note);
    if (QWidget* label = Control(kCtlConditionNote)) {
        label->setToolTip(tip);
    }
}

// No judgement: every axis "—", and why.
void CVelmoraDlg::ShowConditionIdle(const QString& why) {
    for (int axis = 0; axis < 3; ++axis) {
        if (auto* cell = dynamic_cast<ZoneCellView*>(Control(kZoneCells[axis]))) {
            // Without a zone the cell has no judgement left over from the last second.
            cell->ShowZone({kAxisNames[axis], kNoValue, std::nullopt,
                            kAxisNames[axis] + QStringLiteral(": ") + why});
        }
    }
    // Resets the note as well, since the band or source of the last judged second would otherwise
    // remain beside empty cells.
    SetLabelText(kCtlConditionNote, Tr(QT_TRANSLATE_NOOP("Velmora", "mm/s RMS")));
    if (QWidget* label = Control(kCtlConditionNote)) {
        label->setToolTip(Tr(QT_TRANSLATE_NOOP("Velmora", "Velocity RMS in mm/s.")));
    }
}

// The indicator and the event log, redrawn when the log changed.
void CVelmoraDlg::ShowAlarms() {
    const AlarmLog& log = condition_->log();
    // JudgeCondition calls this every second; the version spares the rebuilding of all rows while
    // the log is unchanged.
    if (log.version() == shownLogVersion_) {
        return;
    }
    shownLogVersion_ = log.version();
    AlarmIndicatorView* indicator = AlarmIndicator();
    if (indicator == nullptr) {
        return;
    }
    std::vector<AlarmLogRow> rows;
    const AlarmLevel worst = log.Worst();
    QString axes;
    for (const AlarmLogEntry& entry : log.entries()) {
        AlarmLogRow row;
        row.raised = LocalTime(entry.raisedMs);
        row.axis = kAxisNames[std::clamp(entry.axis, 0, 2)];
        row.level = entry.level;
        row.levelText = LevelName(entry.level);
        row.value = QString::number(entry.valueMmS, 'f', 3);
        // An entry without a clearing time is still open: its `cleared` text stays empty, and if
        // it has the worst level its axis is named in the indicator. The clearing value is
        // optional, so the time may stand alone.
        if (entry.clearedMs) {
            row.cleared = LocalTime(*entry.clearedMs);
            if (entry.clearedValueMmS) {
                row.cleared += QStringLiteral(" (%1)").arg(*entry.clearedValueMmS, 0, 'f', 3);
            }
        } else if (entry.level == worst && !axes.contains(row.axis)) {
            axes += QLatin1Char(' ') + row.axis;
        }
        rows.push_back(row);
    }
    // Sorting moves the separating spaces to the front, and simplified() below reduces them to
    // one. Open danger alarms on Z and then X give " Z X", sorted "  XZ", shown as "Danger: XZ".
    std::sort(axes.begin(), axes.end());
    const QString text =
        worst == AlarmLevel::None ? LevelName(worst) : LevelName(worst) + QLatin1Char(':') + axes;
    // The number in the tip counts all entries of the log, ended alarms included.
    indicator->ShowAlarmState(worst, text.simplified(),
                              Tr(QT_TRANSLATE_NOOP("Velmora",
                                                   "%1 alarms since the start; click "
                                                   "for the event log and the "
                                                   "settings."))
                                  .arg(log.entries().size()));
    indicator->ShowLog(rows);
}

void CVelmoraDlg::NotifyAlarms(const ConditionSecond& second) {
    if (!conditionSettings_.notify) {
        return;
    }
    for (const AlarmEvent& event : second.alarms) {
        // Other kinds of event, such as the end of an alarm, change the log but bring no desktop
        // notification.
        if (event.kind != AlarmEvent::Kind::Raised) {
            continue;
        }
        const QString axis = kAxisNames[std::clamp(event.axis, 0, 2)];
        // In the body the first arg call fills %1 to %4 and the address then takes %5. Danger is
        // passed as critical, which DesktopNotifier sends as urgency 2; an alert goes out as 1.
        notifier_->Notify(
            Tr(QT_TRANSLATE_NOOP("Velmora", "%1 on axis %2")).arg(LevelName(event.level), axis),
            Tr(QT_TRANSLATE_NOOP("Velmora", "%1: %2 mm/s RMS on %3 (%4, address %5)."))
                .arg(axis, QString::number(event.value, 'f', 2), session_.devicePath(), modelName_)
                .arg(busAddress()),
            event.level == AlarmLevel::Danger);
    }
}

// The port closed: open alarms end now, the panel says why it shows nothing.
void CVelmoraDlg::EndCondition() {
    // Without a session there is nothing to end, and ShowAlarms below would dereference the null
    // pointer.
    if (!condition_) {
        return;
    }
    // Comes before ShowAlarms, so the rows and the indicator are drawn from the log with the
    // alarms already ended.
    condition_->EndSensor(NowMs());
    ShowConditionIdle(Tr(QT_TRANSLATE_NOOP("Velmora", "The port is closed.")));
    ShowAlarms();
}

// Said once per trouble: the status stays until the trend is written again.
void CVelmoraDlg::OnTrendTrouble(const QString& text, const QString& tip) {
    // Reports are posted from the writer's thread and may arrive when the window is already
    // closing; its labels are then left untouched.
    if (closing_) {
        return;
    }
    // Holds the long explanation while there is trouble; empty text means none, whatever tip came
    // with it.
    trendTrouble_ = text.isEmpty() ? QString() : tip;
    SetLabelText(kCtlTrendStatus, text);
    if (QWidget* label = Control(kCtlTrendStatus)) {
        label->setToolTip(tip);
        // The tip is repeated for assistive technology, which may not present a tool tip.
        label->setAccessibleDescription(tip);
    }
}

}  // namespace velmora
