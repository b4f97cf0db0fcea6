#pragma once

#include <qcustomplot.h>

#include <vector>

#include "record/recording_analysis.h"

namespace velmora {

// The spectrogram of a recording: time across, frequency up, the amplitude as colour on
// a logarithmic scale (four decades below the largest value). Each run of rows between
// gaps is a colour map of its own, so a gap stays empty.
class CSpectrogramChart : public QCustomPlot {
    Q_OBJECT
  public:
    explicit CSpectrogramChart(QWidget* parent = nullptr);

    void SetMaps(const std::vector<SpectrogramRun>& maps, double durationSeconds,
                 const QString& valueUnit);
    int mapCount() const { return static_cast<int>(maps_.size()); }

  private:
    QCPColorScale* scale_;
    std::vector<QCPColorMap*> maps_;
};

}  // namespace velmora
