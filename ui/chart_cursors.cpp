/*
 * Draws the cross-hair and the draggable rulers as line items on a plot layer, with one coordinate
 * of each line fixed to an axis value. For a drag, NearestRuler picks the ruler under the pointer,
 * then DragTo turns pixels into axis values, moves the line and tells the listeners. Nothing here
 * replots, so the caller must redraw the layer after a move.
 */
#include "chart_cursors.h"

#include <qcustomplot.h>

#include <cmath>
#include <limits>

namespace velmora {
namespace {

// A straight line fixed at a plot value in one direction and spanning the plot area in
// the other, so it stays visible whatever the other axis's range.
QCPItemStraightLine* NewLine(QCustomPlot* plot, QCPLayer* layer, const QColor& colour) {
    // The plot owns the item from here on, so the cursors hold plain pointers and never delete
    // them.
    auto* line = new QCPItemStraightLine(plot);
    line->setLayer(layer);
    line->setPen(QPen(colour, 1));
    line->setSelectable(false);
    return line;
}

void PlaceVertical(QCPItemStraightLine* line, double x) {
    // Types come before coordinates, because setCoords reads its numbers in the current types. For
    // x = 5 the points are (5, top edge) and (5, bottom edge).
    line->point1->setTypeX(QCPItemPosition::ptPlotCoords);
    line->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
    line->point2->setTypeX(QCPItemPosition::ptPlotCoords);
    line->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
    line->point1->setCoords(x, 0);
    line->point2->setCoords(x, 1);
}

void PlaceHorizontal(QCPItemStraightLine* line, double y) {
    line->point1->setTypeX(QCPItemPosition::ptAxisRectRatio);
    line->point1->setTypeY(QCPItemPosition::ptPlotCoords);
    line->point2->setTypeX(QCPItemPosition::ptAxisRectRatio);
    line->point2->setTypeY(QCPItemPosition::ptPlotCoords);
    line->point1->setCoords(0, y);
    line->point2->setCoords(1, y);
}

}  // namespace

void CCustomCursorListener::CursorMoved(CChartDragLineCursor*, double x, double y) {
    // An override that still needs lastX and lastY must call this version.
    lastX = x;
    lastY = y;
}

CChartCrossHairCursor::CChartCrossHairCursor(QCustomPlot* plot, QCPLayer* layer,
                                             const QColor& colour)
    : plot_(plot),
      vertical_(NewLine(plot, layer, colour)),
      horizontal_(NewLine(plot, layer, colour)) {
    // Gives both lines their direction at once; a fresh item runs diagonally through (0, 0) and
    // (1, 1).
    MoveTo(0, 0);
}

CChartCrossHairCursor::~CChartCrossHairCursor() {
    // removeItem also deletes the item, so the plot must outlive the cursor.
    plot_->removeItem(vertical_);
    plot_->removeItem(horizontal_);
}

void CChartCrossHairCursor::MoveTo(double x, double y) {
    x_ = x;
    y_ = y;
    PlaceVertical(vertical_, x);
    PlaceHorizontal(horizontal_, y);
}

CChartDragLineCursor::CChartDragLineCursor(QCustomPlot* plot, QCPLayer* layer,
                                           Orientation orientation, const QColor& colour)
    : plot_(plot), line_(NewLine(plot, layer, colour)), orientation_(orientation) {
    SetPosition(0);
}

CChartDragLineCursor::~CChartDragLineCursor() {
    plot_->removeItem(line_);
}

void CChartDragLineCursor::SetPosition(double value) {
    // Listeners are not told here; only DragTo calls them.
    position_ = value;
    if (orientation_ == Orientation::Horizontal) {
        PlaceHorizontal(line_, value);
    } else {
        PlaceVertical(line_, value);
    }
}

double CChartDragLineCursor::PixelDistance(const QPointF& point) const {
    QCPAxisRect* rect = plot_->axisRect();
    // The huge value fails the reach test in NearestRuler, so no ruler is taken from outside the
    // plot area.
    if (!rect->rect().contains(point.toPoint())) {
        return std::numeric_limits<double>::max();
    }
    if (orientation_ == Orientation::Horizontal) {
        // Measured in pixels, so the reach stays the same at any zoom: a line drawn at 120 and a
        // pointer at 117 give 3.
        return std::fabs(plot_->yAxis->coordToPixel(position_) - point.y());
    }
    return std::fabs(plot_->xAxis->coordToPixel(position_) - point.x());
}

void CChartDragLineCursor::DragTo(const QPointF& point) {
    // Both values are needed, as listeners get the whole pointer position while the line takes
    // one. Neither is clamped to the visible range.
    const double x = plot_->xAxis->pixelToCoord(point.x());
    const double y = plot_->yAxis->pixelToCoord(point.y());
    SetPosition(orientation_ == Orientation::Horizontal ? y : x);
    // Runs after SetPosition, so listeners already see the new position(). They must not add
    // listeners from the callback, which could invalidate this loop.
    for (CCustomCursorListener* listener : listeners_) {
        listener->CursorMoved(this, x, y);
    }
}

CChartDragLineCursor* NearestRuler(std::initializer_list<CChartDragLineCursor*> rulers,
                                   const QPointF& point) {
    // How close (in pixels) the pointer must come to a ruler to take it.
    constexpr double kGrabReach = 4.0;
    CChartDragLineCursor* nearest = nullptr;
    // Starting at the reach rules out anything farther than 4 pixels; on a tie the later ruler
    // wins.
    double best = kGrabReach;
    for (CChartDragLineCursor* ruler : rulers) {
        if (ruler != nullptr && ruler->PixelDistance(point) <= best) {
            best = ruler->PixelDistance(point);
            nearest = ruler;
        }
    }
    return nearest;
}

Qt::CursorShape RulerPointerShape(const CChartDragLineCursor& ruler) {
    return ruler.orientation() == CChartDragLineCursor::Orientation::Horizontal ? Qt::SplitVCursor
                                                                                : Qt::SplitHCursor;
}

}  // namespace velmora
