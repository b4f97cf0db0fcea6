#pragma once

#include <qcustomplot.h>

namespace velmora {

// Panning with the right button: both axes follow the pointer from where the button went
// down, by as much of their range as the pointer crossed of the plot area.
class CChartPanning {
  public:
    // Begins when `point` lies in the plot area; false otherwise.
    bool Begin(const QCustomPlot& plot, const QPointF& point);
    bool active() const { return active_; }
    // Moves the ranges with the pointer and asks for a replot.
    void MoveTo(QCustomPlot& plot, const QPointF& point) const;
    void End() { active_ = false; }

  private:
    bool active_ = false;
    QPointF start_;
    QCPRange startX_;
    QCPRange startY_;
};

}  // namespace velmora
