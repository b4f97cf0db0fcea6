/*
 * Shows the alarm log as a read-only table that the owner refills through ShowRows. The dialog
 * keeps no copy of the rows and does not open the settings itself: its button only emits
 * settingsAsked, for the owner to act on.
 */
#include "alarm_log_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/string_table.h"
#include "ui/zone_colours.h"

namespace velmora {
namespace {

// Looks texts up in the shared context kTextContext, where the class's own tr() would use the
// dialog's context. The literals passed in are marked with QT_TRANSLATE_NOOP, because the
// translation tools cannot see them through this function.
QString Tr(const char* text) {
    return QCoreApplication::translate(kTextContext, text);
}

}  // namespace

CAlarmLogDialog::CAlarmLogDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Tr(QT_TRANSLATE_NOOP("Velmora", "Alarms")));
    table_ = new QTableWidget(0, 5, this);
    // The order of these headers must match the texts array in ShowRows, which fills the cells by
    // column number.
    table_->setHorizontalHeaderLabels({Tr(QT_TRANSLATE_NOOP("Velmora", "Raised")),
                                       Tr(QT_TRANSLATE_NOOP("Velmora", "Axis")),
                                       Tr(QT_TRANSLATE_NOOP("Velmora", "Level")),
                                       Tr(QT_TRANSLATE_NOOP("Velmora", "Value (mm/s)")),
                                       Tr(QT_TRANSLATE_NOOP("Velmora", "Cleared"))});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setAccessibleName(Tr(QT_TRANSLATE_NOOP("Velmora", "Alarms")));

    auto* note = new QLabel(tr("The alarms since the program started, newest first. The trend "
                               "keeps every alarm: the Trend view marks them."),
                            this);
    note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The action role gives the button no closing effect, so the log stays open when the settings
    // are asked for.
    QPushButton* settings = buttons->addButton(Tr(QT_TRANSLATE_NOOP("Velmora", "Settings…")),
                                               QDialogButtonBox::ActionRole);
    connect(settings, &QPushButton::clicked, this, &CAlarmLogDialog::settingsAsked);
    // The standard Close button has the reject role, so a click on it arrives here as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(note);
    layout->addWidget(buttons);
    resize(560, 320);
}

void CAlarmLogDialog::ShowRows(const std::vector<AlarmLogRow>& rows) {
    // Sets the exact size first: surplus rows from a longer log disappear, and an empty log leaves
    // an empty table.
    table_->setRowCount(static_cast<int>(rows.size()));
    // Newest first: the log keeps the oldest first.
    for (size_t i = 0; i < rows.size(); ++i) {
        // With three rows, i = 0 takes rows[2] and i = 2 takes rows[0]. An empty log never gets
        // here, so the subtraction cannot wrap.
        const AlarmLogRow& row = rows[rows.size() - 1 - i];
        const QString texts[5] = {row.raised, row.axis, row.levelText, row.value, row.cleared};
        for (int column = 0; column < 5; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (column == 2) {
                item->setBackground(AlarmColour(row.level));
                item->setForeground(AlarmTextColour(row.level));
            }
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // refills do not pile up.
            table_->setItem(static_cast<int>(i), column, item);
        }
    }
    // Done after filling, because the widths follow the new texts; the last column still stretches
    // to the edge.
    table_->resizeColumnsToContents();
}

}  // namespace velmora
