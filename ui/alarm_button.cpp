/*
 * Paints the worst alarm level as a coloured button and leads from a click to the event log and on
 * to the settings. The Show methods store what they are given, so a dialog created later starts
 * from the latest state. Accepted settings go back through the callback given to SetUpIndicator.
 */
#include "alarm_button.h"

#include <QPainter>
#include <QStyleOptionButton>

#include "ui/alarm_log_dialog.h"
#include "ui/condition_settings_dialog.h"
#include "ui/zone_colours.h"

namespace velmora {

CAlarmButton::CAlarmButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    connect(this, &QAbstractButton::clicked, this, &CAlarmButton::OpenLog);
}

CAlarmButton::~CAlarmButton() = default;

void CAlarmButton::SetUpIndicator(std::function<void(const ConditionSettings&)> onSettings) {
    onSettings_ = std::move(onSettings);
}

void CAlarmButton::ShowAlarmState(AlarmLevel worst, const QString& text, const QString& tip) {
    // All three are compared, because the text can change while the level stays, as when another
    // axis joins the alarm. Nothing new means no repaint.
    if (worst == level_ && text == this->text() && tip == toolTip()) {
        return;
    }
    level_ = worst;
    setText(text);
    setToolTip(tip);
    setAccessibleDescription(tip);
    update();
}

void CAlarmButton::ShowLog(const std::vector<AlarmLogRow>& rows) {
    rows_ = rows;
    if (logDialog_) {
        logDialog_->ShowRows(rows_);
    }
}

void CAlarmButton::ShowSettings(const ConditionSettings& settings) {
    settings_ = settings;
}

void CAlarmButton::OpenLog() {
    // Built on first use and then reused. The window owns it, and the QPointer turns null if the
    // window deletes it, so the next click builds a new one.
    if (!logDialog_) {
        logDialog_ = new CAlarmLogDialog(window());
        connect(logDialog_, &CAlarmLogDialog::settingsAsked, this, &CAlarmButton::EditSettings);
    }
    logDialog_->ShowRows(rows_);
    logDialog_->show();
    logDialog_->raise();
    logDialog_->activateWindow();
}

void CAlarmButton::EditSettings() {
    if (!settingsDialog_) {
        settingsDialog_ = new CConditionSettingsDialog(window());
        // Connected only on creation; connecting at each opening would call onSettings_ several
        // times for one acceptance.
        connect(settingsDialog_, &QDialog::accepted, this, [this] {
            if (onSettings_) {
                onSettings_(settingsDialog_->Chosen());
            }
        });
    }
    // Loading each time replaces edits left from a cancelled visit with the current settings.
    settingsDialog_->Load(settings_);
    settingsDialog_->open();
}

// The level is its colour and its words; the desktop's button face would hide the colour.
void CAlarmButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of half a pixel puts the one-pixel outline on pixel centres, so it stays sharp and
    // inside the widget.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = AlarmColour(level_);
    painter.setPen(QPen(isDown() ? fill.darker(160) : fill.darker(125), 1));
    painter.setBrush(isDown() ? fill.darker(110) : fill);
    painter.drawRoundedRect(face, 3, 3);
    painter.setPen(AlarmTextColour(level_));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        painter.setPen(QPen(AlarmTextColour(level_), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(face.adjusted(2, 2, -2, -2), 2, 2);
    }
}

}  // namespace velmora
