#pragma once

#include <qcustomplot.h>

namespace velmora {

// A chart series drawn as a plain 1-pixel line through every point. The chart's series
// have ascending keys and finite values on linear axes, so the line is computed in one
// pass straight into pixels; anything else (scatter marks, fills, a selection, a value
// that is not finite) is drawn by the chart kit as before.
class LineSeries : public QCPGraph {
    Q_OBJECT

  public:
    LineSeries(QCPAxis* keyAxis, QCPAxis* valueAxis);

  protected:
    void draw(QCPPainter* painter) override;

  private:
    bool DrawnPlainly() const;
};

}  // namespace velmora
