#pragma once

#include <QDialog>
#include <vector>

#include "app/condition_views.h"

class QTableWidget;

namespace velmora {

// The event log of the alarms: when each was raised, on which axis, its level and value,
// and when it cleared. Its Settings button leads to the condition settings.
class CAlarmLogDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CAlarmLogDialog(QWidget* parent = nullptr);

    void ShowRows(const std::vector<AlarmLogRow>& rows);
    QTableWidget* table() const { return table_; }

  signals:
    void settingsAsked();

  private:
    QTableWidget* table_;
};

}  // namespace velmora
