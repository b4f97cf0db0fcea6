#pragma once

#include <qcustomplot.h>

#include <functional>
#include <memory>

#include "ui/chart_cursors.h"
#include "ui/chart_panning.h"

namespace velmora {

// A chart of the analysis window (the time chart, the spectrum) with the main chart's
// tools: the cross-hair and two rulers (the main chart's cursors), a rectangle dragged
// with the left button zooms, the right button pans, the wheel zooms the bottom axis,
// and a double click gives back the whole extent.
class CStudyChart : public QCustomPlot {
    Q_OBJECT
  public:
    explicit CStudyChart(QWidget* parent = nullptr);
    ~CStudyChart() override;

    // What a double click restores: the caller sets the ranges and replots.
    void SetRestoreExtent(std::function<void()> restore) { restore_ = std::move(restore); }

    void SetCrossHair(bool on);
    void SetHorizontalRuler(bool on);  // a value (y) the user drags
    void SetVerticalRuler(bool on);    // a key (x) the user drags
    bool crossHairOn() const { return crossHair_ != nullptr; }
    bool horizontalRulerOn() const { return horizontalRuler_ != nullptr; }
    bool verticalRulerOn() const { return verticalRuler_ != nullptr; }

    // The readout: the cross-hair's position, and its distance to the rulers that are on,
    // in the units given ("s", "g"); empty while no cursor is on.
    QString ReadoutText(const QString& keyUnit, const QString& valueUnit) const;

  signals:
    // The cursors moved: the readout is to be renewed.
    void cursorsMoved();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    CChartDragLineCursor* RulerNear(const QPointF& position) const {
        return NearestRuler({horizontalRuler_.get(), verticalRuler_.get()}, position);
    }
    void UpdateCursorLayer();

    QCPLayer* cursorLayer_ = nullptr;
    std::unique_ptr<CChartCrossHairCursor> crossHair_;
    std::unique_ptr<CChartDragLineCursor> horizontalRuler_;
    std::unique_ptr<CChartDragLineCursor> verticalRuler_;
    CChartDragLineCursor* draggedRuler_ = nullptr;
    CChartPanning panning_;
    std::function<void()> restore_;
};

// Saves a chart as a picture: PNG, PDF or SVG by the file's suffix (".png", ".pdf",
// ".svg"), at the chart's size. False when the file could not be written.
[[nodiscard]] bool SaveChartPicture(QCustomPlot* chart, const QString& path);

}  // namespace velmora
