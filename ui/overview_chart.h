#pragma once

#include <qcustomplot.h>

#include <array>

namespace velmora {

class RecordingAnalysis;

// The whole recording at a glance: one strip per axis, each the lowest and highest value
// of every pixel column, so a million rows draw at once. The selected stretch is shaded;
// dragging across a strip chooses another.
class COverviewChart : public QCustomPlot {
    Q_OBJECT
  public:
    explicit COverviewChart(QWidget* parent = nullptr);

    // The recording to show (it outlives the chart's use of it); draws it whole.
    void SetRecording(const RecordingAnalysis* analysis, const QString& valueUnit);
    void SetStretch(double from, double to);
    // Draws the envelopes again for the strips' present width.
    void Redraw();

  signals:
    void stretchChosen(double from, double to);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    double KeyAt(double pixelX) const;

    const RecordingAnalysis* analysis_ = nullptr;
    std::array<QCPAxisRect*, 3> strips_{};
    std::array<QCPGraph*, 3> graphs_{};
    std::array<QCPItemRect*, 3> marks_{};
    double from_ = 0;
    double to_ = 0;
    bool dragging_ = false;
    double dragStart_ = 0;
    double pressX_ = 0;
    double previousFrom_ = 0;
    double previousTo_ = 0;
    int drawnWidth_ = -1;
};

}  // namespace velmora
