/*
 * Pans by shifting the ranges saved in Begin, never the current ones, so repeated moves add no
 * drift and returning to the start point restores the view.
 */
#include "chart_panning.h"

#include <algorithm>

namespace velmora {

bool CChartPanning::Begin(const QCustomPlot& plot, const QPointF& point) {
    if (!plot.axisRect()->rect().contains(point.toPoint())) {
        return false;
    }
    active_ = true;
    start_ = point;
    startX_ = plot.xAxis->range();
    startY_ = plot.yAxis->range();
    return true;
}

void CChartPanning::MoveTo(QCustomPlot& plot, const QPointF& point) const {
    const QRect area = plot.axisRect()->rect();
    // The minimum of 1 avoids dividing by zero when the plot area has collapsed.
    const double dx = (point.x() - start_.x()) / std::max(1, area.width());
    const double dy = (point.y() - start_.y()) / std::max(1, area.height());
    // Dragging 100 of 400 pixels right turns 0..8 into -2..6. The y sign is opposite because
    // pixels count downwards.
    plot.xAxis->setRange(startX_ - dx * startX_.size());
    plot.yAxis->setRange(startY_ + dy * startY_.size());
    plot.replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace velmora
