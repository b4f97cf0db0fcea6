#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/alarm_monitor.h"
#include "analysis/severity.h"
#include "app/condition_settings.h"

namespace velmora {

// The condition panel's controls as the controller drives them; the widgets live with the
// others (ui/), as the value list and the chart do.

// One axis: its velocity RMS and zone, or "—" with the reason in the tip.
struct ZoneDisplay {
    QString axis;   // "X"
    QString value;  // "2.21", or "—"
    std::optional<Zone> zone;
    QString tip;
};

class ZoneCellView {
  public:
    virtual ~ZoneCellView() = default;
    virtual void ShowZone(const ZoneDisplay& display) = 0;
};

// One row of the event log.
struct AlarmLogRow {
    QString raised;  // local time
    QString axis;    // "X"
    AlarmLevel level = AlarmLevel::Alert;
    QString levelText;
    QString value;    // mm/s
    QString cleared;  // local time and value, or empty while it holds
};

// The alarm indicator: the worst level at once, a click opens the event log, which also
// leads to the condition settings.
class AlarmIndicatorView {
  public:
    virtual ~AlarmIndicatorView() = default;
    // `onSettings` gets the settings the user chose in the settings dialog.
    virtual void SetUpIndicator(std::function<void(const ConditionSettings&)> onSettings) = 0;
    virtual void ShowAlarmState(AlarmLevel worst, const QString& text, const QString& tip) = 0;
    virtual void ShowLog(const std::vector<AlarmLogRow>& rows) = 0;
    // The settings the settings dialog starts from.
    virtual void ShowSettings(const ConditionSettings& settings) = 0;
    // Opens the settings dialog (the profile list's "Custom…" without boundaries).
    virtual void EditSettings() = 0;
};

}  // namespace velmora
