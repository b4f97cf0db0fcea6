/*
 * Paints an axis letter, a value and a zone badge from one stored ZoneDisplay. ShowZone replaces
 * that state and schedules a repaint; paintEvent only reads it. Painting and the minimum width
 * take the badge's side from the same function, so they agree on the room it needs.
 */
#include "zone_cell.h"

#include <QPainter>
#include <algorithm>

#include "ui/zone_colours.h"

namespace velmora {
namespace {

// The chart's colours of the axes.
const QColor kAxisColours[3] = {QColor(255, 0, 0), QColor(0, 139, 0), QColor(0, 0, 0)};
constexpr int kPadding = 3;
constexpr int kGap = 4;

// Text other than "Y" or "Z", empty included, gives 0, so the index stays inside kAxisColours.
int AxisIndex(const QString& axis) {
    return axis == QLatin1String("Y") ? 1 : axis == QLatin1String("Z") ? 2 : 0;
}

}  // namespace

CZoneCell::CZoneCell(QWidget* parent) : QWidget(parent) {
    shown_.value = QStringLiteral("—");
}

void CZoneCell::ShowZone(const ZoneDisplay& display) {
    // Equal data returns before the repaint; a field left out of this comparison would not refresh
    // when it alone changes.
    if (display.value == shown_.value && display.zone == shown_.zone && display.tip == shown_.tip &&
        display.axis == shown_.axis) {
        return;
    }
    shown_ = display;
    setToolTip(display.tip);
    setAccessibleName(display.axis);
    setAccessibleDescription(display.tip);
    update();
}

int CZoneCell::BadgeSide() const {
    // The floor of 10 wins over the height: a cell 12 high gives min(8, ...) and still gets 10.
    return std::max(10, std::min(height() - 4, fontMetrics().height() + 2));
}

int CZoneCell::NeededWidth() const {
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    return kPadding + boldMetrics.horizontalAdvance(QStringLiteral("X")) + kGap +
           fontMetrics().horizontalAdvance(QStringLiteral("888.88")) + kGap + BadgeSide() +
           kPadding;
}

QSize CZoneCell::minimumSizeHint() const {
    return {NeededWidth(), fontMetrics().height()};
}

void CZoneCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect();
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(kAxisColours[AxisIndex(shown_.axis)]);
    painter.drawText(area.adjusted(kPadding, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     shown_.axis);

    const int side = BadgeSide();
    // QRect::right() is the last pixel inside, hence the + 1: at width 100 and side 18 the badge
    // covers 79 to 96, leaving kPadding free.
    const QRect badge(area.right() - kPadding - side + 1, area.center().y() - side / 2 + 1, side,
                      side);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(
        QRect(area.left(), area.top(), badge.left() - kGap - area.left(), area.height()),
        Qt::AlignRight | Qt::AlignVCenter, shown_.value);
    if (shown_.zone) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZoneColour(*shown_.zone));
        painter.drawRoundedRect(badge, 3, 3);
        painter.setFont(bold);
        painter.setPen(ZoneTextColour(*shown_.zone));
        painter.drawText(badge, Qt::AlignCenter, QString(QLatin1Char(ZoneLetter(*shown_.zone))));
    } else {
        painter.setPen(QPen(QColor(0xBF, 0xCE, 0xDC), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset centres the one-pixel pen on whole pixels, keeping the antialiased
        // outline crisp.
        painter.drawRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}

}  // namespace velmora
