#pragma once

#include <QWidget>
#include <functional>

#include "app/window_views.h"

class QToolBar;
class QAction;

namespace velmora {

// The host of the chart tool bar: a child window over its place in the template holding
// a flat tool bar with the twelve commands, aligned to its top.
class CToolbarDlg : public QWidget, public ToolbarView {
    Q_OBJECT
  public:
    explicit CToolbarDlg(QWidget* parent = nullptr);

    void SetUpToolbar(std::function<void(int command)> onCommand,
                      std::function<QString(int command)> tipOf,
                      std::function<ButtonState(int command)> stateOf) override;
    void RefreshButtons() override;
    // Widens the host to the left, keeping its right edge, so that every button shows.
    void FitButtons() override;

    QToolBar* toolBar() const { return toolBar_; }
    // The button of a command, for tests and the accessibility tree.
    QWidget* Button(int command) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void RefreshTip(QAction* action);
    void RefreshState(QAction* action);

    QToolBar* toolBar_;
    std::function<void(int)> onCommand_;
    std::function<QString(int)> tipOf_;
    std::function<ButtonState(int)> stateOf_;
};

}  // namespace velmora
