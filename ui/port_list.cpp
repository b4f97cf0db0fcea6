/*
 * A combo box that paints a shortened entry when closed, keeps the full entry in its tool tip, and
 * widens its open list to fit.
 */
#include "port_list.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStylePainter>

namespace velmora {

CPortList::CPortList(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentTextChanged, this,
            [this](const QString& entry) { setToolTip(entry); });
}

QString CPortList::PortName(const QString& entry) {
    // An entry without a space comes back whole.
    return entry.section(QLatin1Char(' '), 0, 0);
}

void CPortList::showPopup() {
    QAbstractItemView* list = view();
    // Frame and scroll bar take their width from the list, so both are added to the widest entry.
    const int needed = list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                       list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(std::max(width(), needed));
    QComboBox::showPopup();
}

void CPortList::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The change is made to the style option alone; the box's own current text stays whole.
    option.currentText = PortName(option.currentText);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace velmora
