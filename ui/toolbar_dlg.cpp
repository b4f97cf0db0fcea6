#include "toolbar_dlg.h"

#include <QAction>
#include <QEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/chart_commands.h"
#include "ui/toolbar_icons.h"

namespace velmora {

CToolbarDlg::CToolbarDlg(QWidget* parent) : QWidget(parent), toolBar_(new QToolBar(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_, 0, Qt::AlignTop | Qt::AlignRight);
    toolBar_->setIconSize(QSize(kToolbarIconWidth, kToolbarIconHeight));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    toolBar_->setObjectName(QStringLiteral("chartToolbar"));
    // Flat buttons close together, so the twelve fit above the chart. A switch that is on
    // looks pressed: sunk into a darker ground with a frame, in the colours of the icon.
    toolBar_->setStyleSheet(
        QStringLiteral("QToolBar { spacing: 0px; padding: 0px; border: 0px; }"
                       "QToolButton { padding: 1px; margin: 0px; border: 1px solid transparent;"
                       " border-radius: 2px; }"
                       "QToolButton:hover { border-color: #8FA6BC; background: #EEF3F8; }"
                       "QToolButton:checked { border-color: #4E6378; background: #C9D7E4; }"
                       "QToolButton:pressed { border-color: #16324F; background: #B4C6D7; }"));
    for (int command : kToolbarCommands) {
        QAction* action = toolBar_->addAction(ToolbarIcon(command), QString());
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] {
            if (onCommand_) {
                onCommand_(command);
            }
        });
        if (QWidget* button = toolBar_->widgetForAction(action)) {
            button->setObjectName(QStringLiteral("cmd%1").arg(command));
            button->setFocusPolicy(Qt::TabFocus);  // reachable by keyboard like every control
            button->installEventFilter(this);
        }
    }
}

void CToolbarDlg::SetUpToolbar(std::function<void(int command)> onCommand,
                               std::function<QString(int command)> tipOf,
                               std::function<ButtonState(int command)> stateOf) {
    onCommand_ = std::move(onCommand);
    tipOf_ = std::move(tipOf);
    stateOf_ = std::move(stateOf);
    RefreshButtons();
}

void CToolbarDlg::RefreshButtons() {
    for (QAction* action : toolBar_->actions()) {
        RefreshTip(action);
        RefreshState(action);
    }
}

// A switch is a checkable button, checked while on: it looks pressed, and assistive tools
// read it as a toggle button and its state. A click flips the check mark before the
// command runs; the state is taken from the chart again afterwards.
void CToolbarDlg::RefreshState(QAction* action) {
    const int command = action->data().toInt();
    if (!stateOf_ || command == 0) {
        return;
    }
    const ButtonState state = stateOf_(command);
    action->setCheckable(state != ButtonState::Command);
    action->setChecked(state == ButtonState::On);
}

// The tip and the accessible name say what the button does now.
void CToolbarDlg::RefreshTip(QAction* action) {
    if (!tipOf_) {
        return;
    }
    const int command = action->data().toInt();
    if (command == 0) {
        return;
    }
    const QString tip = tipOf_(command);
    action->setText(tip);
    action->setToolTip(tip);
    if (QWidget* button = toolBar_->widgetForAction(action)) {
        button->setAccessibleName(tip);
    }
}

void CToolbarDlg::FitButtons() {
    const int needed = toolBar_->sizeHint().width();
    QRect area = geometry();
    if (area.width() < needed) {
        area.setLeft(area.right() + 1 - needed);
        setGeometry(area);
    }
    const int height = toolBar_->sizeHint().height();
    if (area.height() < height) {
        resize(area.width(), height);
    }
}

QWidget* CToolbarDlg::Button(int command) const {
    return toolBar_->findChild<QWidget*>(QStringLiteral("cmd%1").arg(command));
}

bool CToolbarDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        for (QAction* action : toolBar_->actions()) {
            if (toolBar_->widgetForAction(action) == watched) {
                RefreshTip(action);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
