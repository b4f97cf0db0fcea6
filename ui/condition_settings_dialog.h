#pragma once

#include <QDialog>

#include "app/condition_settings.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace velmora {

// The condition settings: the custom profile's boundaries, the alarm levels, hysteresis,
// delay, the desktop notification and whether the condition is judged at all. OK takes
// them only when they fit together (boundaries increasing, alert below danger).
class CConditionSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CConditionSettingsDialog(QWidget* parent = nullptr);

    void Load(const ConditionSettings& settings);
    // What the dialog shows, as settings (valid once accepted).
    ConditionSettings Chosen() const;
    // Why OK was refused, empty when it was not.
    QString problem() const;

    // The fields, for tests.
    QCheckBox* useCustom() const { return useCustom_; }
    QDoubleSpinBox* boundary(int index) const { return boundaries_[index]; }
    QCheckBox* alertOn() const { return alertOn_; }
    QDoubleSpinBox* alert() const { return alert_; }
    QCheckBox* dangerOn() const { return dangerOn_; }
    QDoubleSpinBox* danger() const { return danger_; }
    QSpinBox* hysteresis() const { return hysteresis_; }
    QSpinBox* delay() const { return delay_; }
    QCheckBox* notify() const { return notify_; }
    QCheckBox* enabled() const { return enabled_; }

    void accept() override;

  private:
    void ShowProfileDefaults();

    ConditionSettings loaded_;
    QCheckBox* enabled_;
    QCheckBox* useCustom_;
    QDoubleSpinBox* boundaries_[3];
    QCheckBox* alertOn_;
    QDoubleSpinBox* alert_;
    QCheckBox* dangerOn_;
    QDoubleSpinBox* danger_;
    QSpinBox* hysteresis_;
    QSpinBox* delay_;
    QCheckBox* notify_;
    QLabel* problem_;
};

}  // namespace velmora
