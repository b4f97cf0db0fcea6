#pragma once

#include <QColor>
#include <QPointF>
#include <initializer_list>
#include <vector>

class QCustomPlot;
class QCPItemStraightLine;
class QCPLayer;

namespace velmora {

class CChartDragLineCursor;

// Told of every move of the cursor it listens to; keeps the last position.
class CCustomCursorListener {
  public:
    virtual ~CCustomCursorListener() = default;
    virtual void CursorMoved(CChartDragLineCursor* cursor, double x, double y);

    double lastX = 0;
    double lastY = 0;
};

// A vertical and a horizontal line through the mouse position, inside the plot area.
// It keeps the values of its last position (0, 0 until the mouse moves).
class CChartCrossHairCursor {
  public:
    CChartCrossHairCursor(QCustomPlot* plot, QCPLayer* layer, const QColor& colour);
    ~CChartCrossHairCursor();
    CChartCrossHairCursor(const CChartCrossHairCursor&) = delete;
    CChartCrossHairCursor& operator=(const CChartCrossHairCursor&) = delete;

    void MoveTo(double x, double y);
    double x() const { return x_; }
    double y() const { return y_; }

  private:
    QCustomPlot* plot_;
    QCPItemStraightLine* vertical_;
    QCPItemStraightLine* horizontal_;
    double x_ = 0;
    double y_ = 0;
};

// A line across the plot area that the user drags with the mouse: horizontal when it is
// bound to the left axis (its position is a y value), vertical when bound to the bottom
// axis (an x value). Every move is reported to its listeners.
class CChartDragLineCursor {
  public:
    enum class Orientation { Horizontal, Vertical };

    CChartDragLineCursor(QCustomPlot* plot, QCPLayer* layer, Orientation orientation,
                         const QColor& colour);
    ~CChartDragLineCursor();
    CChartDragLineCursor(const CChartDragLineCursor&) = delete;
    CChartDragLineCursor& operator=(const CChartDragLineCursor&) = delete;

    Orientation orientation() const { return orientation_; }
    void SetPosition(double value);
    double position() const { return position_; }
    void AddListener(CCustomCursorListener* listener) { listeners_.push_back(listener); }

    // Pixel distance from a widget point to the line, or a large number off the plot area.
    double PixelDistance(const QPointF& point) const;
    // The mouse drags the line to this widget point.
    void DragTo(const QPointF& point);

  private:
    QCustomPlot* plot_;
    QCPItemStraightLine* line_;
    Orientation orientation_;
    double position_ = 0;
    std::vector<CCustomCursorListener*> listeners_;
};

// The ruler of `rulers` (null ones skipped) nearest to the widget point, if the pointer is
// close enough to take it; null otherwise.
CChartDragLineCursor* NearestRuler(std::initializer_list<CChartDragLineCursor*> rulers,
                                   const QPointF& point);
// The pointer over a ruler: split along the line, as it moves across it.
Qt::CursorShape RulerPointerShape(const CChartDragLineCursor& ruler);

}  // namespace velmora
