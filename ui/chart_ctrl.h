#pragma once

#include <qcustomplot.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/severity.h"
#include "app/window_views.h"
#include "ui/chart_cursors.h"
#include "ui/chart_model.h"
#include "ui/chart_panning.h"
#include "ui/series_mouse_listener.h"

namespace velmora {

// The chart: three line series (X red, Y dark green, Z black) over the time (the sample
// number until a rate is known) or the frequency, on QCustomPlot. Every rebuild replaces
// the series' points and is drawn once.
// Left-button drag of a rectangle zooms, right-button drag pans, a double click gives the
// automatic range back; the next rebuild takes the automatic range again anyway.
class CChartCtrl : public QCustomPlot, public ChartView {
    Q_OBJECT
  public:
    explicit CChartCtrl(QWidget* parent = nullptr);
    ~CChartCtrl() override;

    void SetUpChart(bool unitIsG) override;
    void ShowUnit(bool unitIsG) override;
    QString LeftAxisTitle() const override;
    void ShowView(ChartViewKind view) override;
    QString BottomAxisTitle() const override;
    void SuspendRefresh() override;
    void ResumeRefresh() override;
    void DrawWaveforms(const SampleStore& store, int drawLength, int sampleRate,
                       MeasurementRecord& record) override;
    void DrawSpectra(const SpectraData& spectra, MeasurementRecord& record) override;
    void DrawTrend(const TrendPlot& plot) override;
    void SetTrendRangeHandler(std::function<void(double fromS, double toS, bool live)>) override;
    const ChartFlags& Flags() const override { return flags_; }
    bool EverDrawn(int axis) const override { return seriesIds_[axis] != 0; }
    void HideSeries(int axis) override;
    void ShowSeries(int axis) override { flags_.showAxis[axis] = true; }
    void AttachPointLabels() override;
    void ToggleCrossHair() override;
    void ToggleXRuler() override;
    void ToggleYRuler() override;
    void ToggleBottomAxis() override;
    void ToggleLeftAxis() override;
    void ShowMousePointer() override;
    void SetCursorsMovedHandler(std::function<void()> handler) override;
    std::array<QString, 4> ReadoutTexts(bool unitIsG) override;
    PictureResult ExportPicture(const QString& folder, const QString& modelName) override;

    // The picture as ExportPicture writes it.
    QImage Picture();
    // What the bottom axis counts in now.
    KeyUnit keyUnit() const;

    // The series the chart holds for an axis, or nullptr when it was never drawn or has
    // been removed since.
    QCPGraph* HeldSeries(int axis) const;
    // The chart holds exactly the shown axes' series, in axis order.
    bool HoldsShownSeries() const;
    const CChartCrossHairCursor* crossHair() const { return crossHair_.get(); }
    const CChartDragLineCursor* xRuler() const { return xRuler_.get(); }
    const CChartDragLineCursor* yRuler() const { return yRuler_.get(); }
    const CCustomSeriesMouseListener& pointLabelListener() const { return pointLabelListener_; }
    bool pointerHidden() const { return pointerHidden_; }
    int replotCount() const { return replotCount_; }
    // The trend view's decorations: the zone bands, the alarm marks, the note over the plot.
    int trendBandCount() const { return static_cast<int>(trendBands_.size()); }
    int trendAlarmMarkCount() const { return trendAlarmMarks_; }
    QString trendNote() const;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Where the cross-hair and the rulers stand in one view, and whether each ruler has
    // been placed in it yet. The shown view's positions live in the cursors and the
    // rulers' listeners; the other view's wait here.
    struct CursorPlaces {
        double crossX = 0;
        double crossY = 0;
        double rulerX = 0;  // the vertical ruler
        double rulerY = 0;  // the horizontal ruler
        bool rulerXPlaced = false;
        bool rulerYPlaced = false;
    };

    // Removes every series and the labels on them.
    void RemoveAllSeries();
    QCPGraph* NewSeries(int axis);
    // One rebuild: the points `first` to `count` - 1 over the keys `x` for each axis shown
    // (the key axis spans x[0] to x[count - 1] all the same), their extremes into the
    // record (the minimum as 0 when `zeroMinimum`), one replot.
    void DrawSeries(const double* x, int first, int count,
                    const std::function<const double*(int axis)>& valuesOf,
                    MeasurementRecord& record, bool zeroMinimum);
    void Refresh();
    void RestoreAutomaticRange();
    void FitRange(const QCPRange& keys, const QCPRange* values);
    void ReplotCursors();
    void UpdatePointerShape(const QPointF& position);
    CChartDragLineCursor* RulerNear(const QPointF& position) const {
        return NearestRuler({xRuler_.get(), yRuler_.get()}, position);
    }
    void UpdateCursorLayerMode();
    // Creates the ruler at `position` with its listener, or removes it; true when it is on.
    bool SwitchRuler(std::unique_ptr<CChartDragLineCursor>& ruler,
                     CChartDragLineCursor::Orientation orientation, double position,
                     CCustomCursorListener& listener);

    // The cursors' positions of the shown view, and putting a view's positions in place.
    CursorPlaces CurrentPlaces() const;
    void ApplyPlaces(const CursorPlaces& places);
    CursorPlaces& ShownPlaces();
    // After a rebuild: a shown ruler not yet placed in this view, or a vertical one outside
    // the data's keys, goes a third of the way into the visible range.
    void PlaceRulersInSight();
    void PlaceVerticalRuler();
    void PlaceHorizontalRuler();
    // The time view's keys follow the rate; its positions stay on their samples.
    void UseTimeRate(int rate);
    // The trend view's bands, marks, note and axis titles come and go with the view.
    void RemoveTrendItems();
    void AddZoneBands(const SeverityProfile& profile);
    void AddAlarmMarks(const TrendPlot& plot);
    void ShowAxisTitles();
    void FollowTrendRange(const QCPRange& range);
    void ShowBottomTitle();
    void NotifyCursorsMoved();

    ChartFlags flags_;
    std::array<int, 3> seriesIds_{};  // the series created last per axis; 0: none yet
    int nextSeriesId_ = 1;
    int suspendDepth_ = 0;
    bool refreshPending_ = false;
    int replotCount_ = 0;

    QCPLayer* cursorLayer_ = nullptr;
    std::unique_ptr<CChartCrossHairCursor> crossHair_;
    std::unique_ptr<CChartDragLineCursor> xRuler_;
    std::unique_ptr<CChartDragLineCursor> yRuler_;
    CCustomCursorListener xRulerListener_;
    CCustomCursorListener yRulerListener_;
    CCustomSeriesMouseListener pointLabelListener_;
    double rulerX_ = 0;
    double rulerY_ = 0;
    bool pointerHidden_ = false;
    std::function<void()> onCursorsMoved_;

    ChartViewKind view_ = ChartViewKind::Time;
    std::array<CursorPlaces, 3> places_{};  // time view, spectrum view, trend view
    int timeRate_ = 0;                      // 0: the time view's keys are sample numbers
    std::vector<double> timeKeys_;          // 0 to 2047 samples in seconds at timeRate_

    bool unitIsG_ = true;
    // The trend view: its time axis and what it draws besides the series.
    QSharedPointer<QCPAxisTicker> plainTicker_;
    QSharedPointer<QCPAxisTickerDateTime> clockTicker_;
    QCPLayer* bandLayer_ = nullptr;
    std::vector<QCPAbstractItem*> trendBands_;
    std::vector<QCPAbstractItem*> trendItems_;  // every item of the trend view, bands too
    int trendAlarmMarks_ = 0;
    QCPItemText* trendNote_ = nullptr;
    std::function<void(double, double, bool)> onTrendRange_;
    bool settingTrendRange_ = false;  // the range is ours, not the user's

    // Mouse gestures of our own: dragging a ruler, panning with the right button.
    CChartDragLineCursor* draggedRuler_ = nullptr;
    CChartPanning panning_;
};

}  // namespace velmora
