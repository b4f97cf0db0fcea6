// The chart's mouse: ruler dragging, the cross-hair following the pointer, the hidden
// pointer, point labels, right-button panning and the double click.
#include <QMouseEvent>

#include "ui/chart_ctrl.h"

namespace velmora {
namespace {

// How close (in pixels) the pointer must come to a point to take it.
constexpr double kPointReach = 6.0;

}  // namespace

void CChartCtrl::mousePressEvent(QMouseEvent* event) {
    const QPointF position = event->position();
    if (event->button() == Qt::RightButton) {
        panning_.Begin(*this, position);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (CChartDragLineCursor* ruler = RulerNear(position)) {
            draggedRuler_ = ruler;
            event->accept();
            return;
        }
        QCPGraph* series = nullptr;
        int pointIndex = -1;
        if (pointLabelListener_.PointAt(position, kPointReach, series, pointIndex)) {
            pointLabelListener_.OnMouseEventSeries(
                CCustomSeriesMouseListener::MouseEvent::LeftPress, position, series, pointIndex);
        }
    }
    QCustomPlot::mousePressEvent(event);
}

void CChartCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPointF position = event->position();
    if (draggedRuler_ != nullptr) {
        draggedRuler_->DragTo(position);
        ReplotCursors();
        NotifyCursorsMoved();
        event->accept();
        return;
    }
    if (panning_.active()) {
        panning_.MoveTo(*this, position);
        event->accept();
        return;
    }
    if (crossHair_ && axisRect()->rect().contains(position.toPoint())) {
        crossHair_->MoveTo(xAxis->pixelToCoord(position.x()), yAxis->pixelToCoord(position.y()));
        ReplotCursors();
        NotifyCursorsMoved();
    }
    UpdatePointerShape(position);
    QCustomPlot::mouseMoveEvent(event);
}

void CChartCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (draggedRuler_ != nullptr && event->button() == Qt::LeftButton) {
        draggedRuler_ = nullptr;
        event->accept();
        return;
    }
    if (panning_.active() && event->button() == Qt::RightButton) {
        panning_.End();
        event->accept();
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
}

void CChartCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The trend's automatic range is the span chosen, ending now: the controller reads it.
    if (event->button() == Qt::LeftButton && view_ == ChartViewKind::Trend) {
        if (onTrendRange_) {
            onTrendRange_(xAxis->range().lower, xAxis->range().upper, true);
        }
    } else if (event->button() == Qt::LeftButton) {
        SuspendRefresh();
        RestoreAutomaticRange();
        ResumeRefresh();
    }
    QCustomPlot::mouseDoubleClickEvent(event);
}

void CChartCtrl::leaveEvent(QEvent* event) {
    unsetCursor();
    QCustomPlot::leaveEvent(event);
}

void CChartCtrl::ReplotCursors() {
    cursorLayer_->replot();
}

// Over the plot area the pointer is hidden while the cross-hair asks for it; over a
// ruler it shows that the ruler can be dragged.
void CChartCtrl::UpdatePointerShape(const QPointF& position) {
    const bool inPlot = axisRect()->rect().contains(position.toPoint());
    if (inPlot && pointerHidden_) {
        setCursor(Qt::BlankCursor);
    } else if (const CChartDragLineCursor* ruler = RulerNear(position)) {
        setCursor(RulerPointerShape(*ruler));
    } else {
        unsetCursor();
    }
}

}  // namespace velmora
