#pragma once

#include <QPointer>
#include <QPushButton>
#include <vector>

#include "app/condition_views.h"
#include "ui/alarm_log_dialog.h"
#include "ui/condition_settings_dialog.h"

namespace velmora {

// The alarm indicator of the condition panel: the worst level now, as text on its colour
// ("No alarm", "Alert: X", "Danger: X Z"). A click opens the event log, which leads on to the
// condition settings.
class CAlarmButton : public QPushButton, public AlarmIndicatorView {
    Q_OBJECT
  public:
    explicit CAlarmButton(const QString& text, QWidget* parent = nullptr);
    ~CAlarmButton() override;

    void SetUpIndicator(std::function<void(const ConditionSettings&)> onSettings) override;
    void ShowAlarmState(AlarmLevel worst, const QString& text, const QString& tip) override;
    void ShowLog(const std::vector<AlarmLogRow>& rows) override;
    void ShowSettings(const ConditionSettings& settings) override;
    void EditSettings() override;

    AlarmLevel level() const { return level_; }
    // The dialogs, once opened.
    CAlarmLogDialog* logDialog() const { return logDialog_; }
    CConditionSettingsDialog* settingsDialog() const { return settingsDialog_; }
    void OpenLog();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AlarmLevel level_ = AlarmLevel::None;
    std::vector<AlarmLogRow> rows_;
    ConditionSettings settings_;
    std::function<void(const ConditionSettings&)> onSettings_;
    QPointer<CAlarmLogDialog> logDialog_;
    QPointer<CConditionSettingsDialog> settingsDialog_;
};

}  // namespace velmora
