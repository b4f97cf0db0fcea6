#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QWidget>

namespace velmora::test {

// A mouse event delivered to a widget as the window system would.
inline void SendMouse(QWidget* widget, QEvent::Type type, const QPointF& position,
                      Qt::MouseButton button = Qt::NoButton,
                      Qt::MouseButtons buttons = Qt::NoButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

// Press, move in steps and release with one button.
inline void Drag(QWidget* widget, const QPointF& from, const QPointF& to, Qt::MouseButton button) {
    SendMouse(widget, QEvent::MouseButtonPress, from, button, button);
    for (int step = 1; step <= 4; ++step) {
        SendMouse(widget, QEvent::MouseMove, from + (to - from) * step / 4.0, Qt::NoButton, button);
    }
    SendMouse(widget, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

}  // namespace velmora::test
