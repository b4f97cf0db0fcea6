/*
 * Edits one ConditionSettings value: Load puts it into the widgets and keeps a copy, and Chosen
 * builds a new value from that copy and what the widgets show. Chosen also runs during editing,
 * through ShowProfileDefaults, which words the two level boxes after the profile in force at that
 * moment. OK passes through accept, which checks the boundaries and then the alarm limits and
 * keeps the dialog open with a message when either fails.
 */
#include "condition_settings_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/string_table.h"

namespace velmora {
namespace {

// QT_TRANSLATE_NOOP only marks a literal for extraction; the lookup happens here. A translation is
// found only if the context in the macro and kTextContext are the same.
QString Tr(const char* text) {
    return QCoreApplication::translate(kTextContext, text);
}

QDoubleSpinBox* LevelBox(QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, 1000);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" mm/s"));
    return box;
}

}  // namespace

CConditionSettingsDialog::CConditionSettingsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Tr(QT_TRANSLATE_NOOP("Velmora", "Condition settings")));
    enabled_ = new QCheckBox(
        Tr(QT_TRANSLATE_NOOP("Velmora", "Judge the condition every second and keep the trend")),
        this);

    auto* custom =
        new QGroupBox(Tr(QT_TRANSLATE_NOOP("Velmora", "Custom profile (mm/s RMS)")), this);
    useCustom_ = new QCheckBox(Tr(QT_TRANSLATE_NOOP("Velmora", "Use these boundaries")), custom);
    auto* customForm = new QFormLayout(custom);
    customForm->addRow(useCustom_);
    const QString names[3] = {Tr(QT_TRANSLATE_NOOP("Velmora", "A/B:")),
                              Tr(QT_TRANSLATE_NOOP("Velmora", "B/C:")),
                              Tr(QT_TRANSLATE_NOOP("Velmora", "C/D:"))};
    for (int i = 0; i < 3; ++i) {
        boundaries_[i] = LevelBox(custom);
        // Above LevelBox's own minimum of 0, because only the alarm boxes use 0, to mean the
        // profile's level.
        boundaries_[i]->setMinimum(0.01);
        customForm->addRow(names[i], boundaries_[i]);
    }

    auto* alarms = new QGroupBox(Tr(QT_TRANSLATE_NOOP("Velmora", "Alarms (each axis)")), this);
    auto* alarmForm = new QFormLayout(alarms);
    // Fills the two members passed by reference, so alertOn_, alert_, dangerOn_ and danger_ are
    // unset until their row is made.
    const auto levelRow = [&](QCheckBox*& on, QDoubleSpinBox*& box, const QString& name) {
        on = new QCheckBox(name, alarms);
        box = LevelBox(alarms);
        auto* row = new QHBoxLayout;
        row->addWidget(on);
        row->addWidget(box, 1);
        alarmForm->addRow(row);
        connect(on, &QCheckBox::toggled, box, &QWidget::setEnabled);
    };
    levelRow(alertOn_, alert_, Tr(QT_TRANSLATE_NOOP("Velmora", "Alert at")));
    levelRow(dangerOn_, danger_, Tr(QT_TRANSLATE_NOOP("Velmora", "Danger at")));
    hysteresis_ = new QSpinBox(alarms);
    hysteresis_->setRange(0, 50);
    hysteresis_->setSuffix(QStringLiteral(" %"));
    hysteresis_->setToolTip(Tr(QT_TRANSLATE_NOOP(
        "Velmora", "A raised level clears below the level less this share of it.")));
    alarmForm->addRow(Tr(QT_TRANSLATE_NOOP("Velmora", "Hysteresis:")), hysteresis_);
    delay_ = new QSpinBox(alarms);
    delay_->setRange(1, 3600);
    delay_->setSuffix(QStringLiteral(" s"));
    delay_->setToolTip(Tr(QT_TRANSLATE_NOOP(
        "Velmora", "A level must hold this long to be raised, and again to be cleared.")));
    alarmForm->addRow(Tr(QT_TRANSLATE_NOOP("Velmora", "Delay:")), delay_);
    notify_ = new QCheckBox(
        Tr(QT_TRANSLATE_NOOP("Velmora", "A desktop notification when a level is entered")), alarms);
    alarmForm->addRow(notify_);

    problem_ = new QLabel(this);
    problem_->setStyleSheet(QStringLiteral("color: #B0281A"));
    problem_->setWordWrap(true);
    problem_->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so this connection still reaches the override below with its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(enabled_);
    layout->addWidget(custom);
    layout->addWidget(alarms);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
    // These connections come last because ShowProfileDefaults reads nearly every field through
    // Chosen. The setMinimum(0.01) above already moves each boundary from 0 and emits
    // valueChanged; connected before that, the slot would use widgets that do not exist yet.
    connect(useCustom_, &QCheckBox::toggled, this, [this] { ShowProfileDefaults(); });
    for (QDoubleSpinBox* box : boundaries_) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { ShowProfileDefaults(); });
    }
}

// A level box at 0 follows the profile: it says which boundary that is.
void CConditionSettingsDialog::ShowProfileDefaults() {
    const ConditionSettings chosen = Chosen();
    // Qt shows the special text in place of the number only while the box is at its minimum, 0.
    // Any other level is shown as a plain value.
    alert_->setSpecialValueText(Tr(QT_TRANSLATE_NOOP("Velmora", "the profile's B/C (%1 mm/s)"))
                                    .arg(chosen.profile.boundaryBC, 0, 'g', 4));
    danger_->setSpecialValueText(Tr(QT_TRANSLATE_NOOP("Velmora", "the profile's C/D (%1 mm/s)"))
                                     .arg(chosen.profile.boundaryCD, 0, 'g', 4));
}

void CConditionSettingsDialog::Load(const ConditionSettings& settings) {
    // Must come first: the setValue and setChecked calls below can emit signals that run Chosen,
    // which starts from loaded_.
    loaded_ = settings;
    enabled_->setChecked(settings.enabled);
    // Without a stored custom profile the boxes start from the boundaries of the current one.
    const SeverityProfile custom = settings.custom.value_or(settings.profile);
    boundaries_[0]->setValue(custom.boundaryAB);
    boundaries_[1]->setValue(custom.boundaryBC);
    boundaries_[2]->setValue(custom.boundaryCD);
    useCustom_->setChecked(settings.profile.name == kCustomProfileName);
    const auto loadLevel = [](const std::optional<double>& level, QCheckBox* on,
                              QDoubleSpinBox* box) {
        // A level has three states: no value means on and following the profile (box at 0), a
        // positive value means on at that level, and 0 means off. Chosen maps them back the same
        // way.
        on->setChecked(!level || *level > 0);
        // toggled fires only on a change, so a check box that is already off would leave its level
        // box enabled without this line.
        box->setEnabled(on->isChecked());
        box->setValue(level.value_or(0));
    };
    loadLevel(settings.alert, alertOn_, alert_);
    loadLevel(settings.danger, dangerOn_, danger_);
    hysteresis_->setValue(settings.hysteresisPercent);
    delay_->setValue(settings.delaySeconds);
    notify_->setChecked(settings.notify);
    problem_->hide();
    // Needed even after the signals above: they may have run with half the boundaries loaded, or
    // not at all if the values were unchanged.
    ShowProfileDefaults();
}

ConditionSettings CConditionSettingsDialog::Chosen() const {
    ConditionSettings chosen = loaded_;
    chosen.enabled = enabled_->isChecked();
    // Empty when the three boundaries are refused, which can happen in the middle of an edit.
    chosen.custom = CustomSeverityProfile(boundaries_[0]->value(), boundaries_[1]->value(),
                                          boundaries_[2]->value());
    // The custom profile is used only if ticked and accepted. Otherwise a loaded standard profile
    // stays as it was, while a loaded custom one gives way to the default, since its name would
    // tick the box again at the next Load.
    if (useCustom_->isChecked() && chosen.custom) {
        chosen.profile = *chosen.custom;
    } else if (chosen.profile.name == kCustomProfileName) {
        chosen.profile = DefaultSeverityProfile();  // no longer the custom one
    }
    // Refused boundaries do not wipe out the custom profile that was stored before.
    if (!chosen.custom) {
        chosen.custom = loaded_.custom;
    }
    const auto level = [](QCheckBox* on, QDoubleSpinBox* box) -> std::optional<double> {
        if (!on->isChecked()) {
            return 0.0;  // off
        }
        // A box at 0 gives no value, so the level keeps following the profile if that changes
        // later; storing the boundary's number would freeze it.
        return box->value() > 0 ? std::optional<double>(box->value()) : std::nullopt;
    };
    chosen.alert = level(alertOn_, alert_);
    chosen.danger = level(dangerOn_, danger_);
    chosen.hysteresisPercent = hysteresis_->value();
    chosen.delaySeconds = delay_->value();
    chosen.notify = notify_->isChecked();
    return chosen;
}

QString CConditionSettingsDialog::problem() const {
    // isHidden tells whether the label itself was hidden. isVisible would also be false whenever
    // the dialog is not on screen, and the message would be lost.
    return problem_->isHidden() ? QString() : problem_->text();
}

void CConditionSettingsDialog::accept() {
    std::string error;
    // Checked before the limits, because Chosen quietly falls back to another profile when the
    // boundaries are refused, and the limits would then be judged against that one. With the box
    // unticked, bad boundaries do not block OK; Chosen drops them.
    if (useCustom_->isChecked() &&
        !CustomSeverityProfile(boundaries_[0]->value(), boundaries_[1]->value(),
                               boundaries_[2]->value(), &error)) {
        problem_->setText(QString::fromStdString(error));
        problem_->show();
        return;
    }
    error = AlarmLimitsError(Chosen().Limits());
    if (!error.empty()) {
        problem_->setText(QString::fromStdString(error));
        problem_->show();
        return;
    }
    problem_->hide();
    QDialog::accept();
}

}  // namespace velmora
