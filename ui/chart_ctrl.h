#pragma once

#include <qcustomplot.h>

#include "app/window_views.h"

namespace velmora {

// The chart widget; the waveform and spectrum drawing builds on it.
class CChartCtrl : public QCustomPlot, public ChartView {
    Q_OBJECT
  public:
    explicit CChartCtrl(QWidget* parent = nullptr);

    void ShowUnit(bool unitIsG) override;
    QString LeftAxisTitle() const override;
};

}  // namespace velmora
