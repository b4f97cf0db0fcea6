/*
 * Paints a checkable tab from a cached picture and lays the hover and focus marks over it on each
 * paint. The enter and leave events only flip a flag and ask for a repaint, so moving the mouse in
 * or out never redraws the picture itself.
 */
#include "tab_button.h"

#include <QPainter>

#include "ui/window_art.h"

namespace velmora {

CTabButton::CTabButton(const QString& text, bool chinese, QWidget* parent)
    : QAbstractButton(parent), chinese_(chinese) {
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void CTabButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CTabButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CTabButton::paintEvent(QPaintEvent*) {
    // The picture depends on these three values and on the language, which is fixed at
    // construction and so needs no check.
    if (drawn_.size() != size() || drawnChecked_ != isChecked() || drawnText_ != text()) {
        drawn_ = RenderTab(size(), text(), isChecked(), chinese_);
        drawnChecked_ = isChecked();
        drawnText_ = text();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, drawn_);
    // The same darkening as the view switch's hover mark.
    if (hovering_ && !isDown() && isEnabled() && !isChecked()) {
        // A bitwise AND of each channel with 200: white 255 becomes 200, 240 becomes 192, and
        // black stays 0.
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter.fillRect(rect(), QColor(200, 200, 200));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

QSize CTabButton::sizeHint() const {
    return {80, 20};
}

}  // namespace velmora
