#pragma once

#include <QString>
#include <array>
#include <functional>
#include <string_view>

class QPainter;
class QSize;

namespace velmora {

class Measurements;
class SampleStore;
struct MeasurementRecord;
struct TrendPlot;

// The value list as the controller drives it. The widget that shows it lives with the
// other widgets; the controller finds it among its controls and talks to it through this.
class ValueListView {
  public:
    virtual ~ValueListView() = default;
    // Once, while the window is initialised: columns, first row height, the rows.
    virtual void SetUpList(int languageIndex, int modelIndex) = 0;
    // The five labels of the language and model; the value cells become empty.
    virtual void BuildRows(int languageIndex, int modelIndex) = 0;
    // The newest values into the 15 cells.
    virtual void RefreshValues(const Measurements& measurements, int modelIndex) = 0;
    // A unit click rewrites the label tables of both languages.
    virtual void ApplyUnit(bool unitIsG) = 0;
    // After each layout of the window: row height and column widths.
    virtual void FitColumns() = 0;
};

// The chart's views: the halves of the view switch and the trend tab beside it.
enum class ChartViewKind { Time, Spectrum, Trend };

// The chart's switches, as the tool bar toggles them and its tips tell.
struct ChartFlags {
    std::array<bool, 3> showAxis{true, true, true};  // X, Y, Z series drawn
    bool crossHairOff = true;
    bool xRulerOff = true;  // the horizontal ruler (a y position)
    bool yRulerOff = true;  // the vertical ruler (an x position)
    bool leftAxisShown = true;
    bool bottomAxisShown = true;
};

// Spectra as the chart draws them: `count` bins of each axis over their frequencies.
struct SpectraData {
    const double* frequencies = nullptr;
    std::array<const double*, 3> magnitudes{};
    int count = 0;
};

// Where a picture went: its absolute path, or why it could not be written.
struct PictureResult {
    QString path;
    QString error;  // empty when the picture was written
};

// The chart: waveforms or spectra of the three axes, cursors, rulers, point labels and
// its picture. The controller decides when and from which data; the chart draws.
class ChartView {
  public:
    virtual ~ChartView() = default;
    // Once, while the window is initialised: axes, colours, titles; no series.
    virtual void SetUpChart(bool unitIsG) = 0;
    virtual void ShowUnit(bool unitIsG) = 0;
    virtual QString LeftAxisTitle() const = 0;
    // The view whose data comes next: its bottom axis title, and the cross-hair and ruler
    // positions it had (each view keeps its own).
    virtual void ShowView(ChartViewKind view) = 0;
    virtual QString BottomAxisTitle() const = 0;

    // Refreshes asked for between a suspend and its resume are drawn once, at the last
    // resume.
    virtual void SuspendRefresh() = 0;
    virtual void ResumeRefresh() = 0;

    // Replace every series by the shown axes' newest `drawLength` samples (only those
    // received: the newest stays at the right end), over seconds at `sampleRate` or over
    // sample numbers while it is 0; or by the spectra. The drawn extremes go into the
    // record's max and min fields.
    virtual void DrawWaveforms(const SampleStore& store, int drawLength, int sampleRate,
                               MeasurementRecord& record) = 0;
    virtual void DrawSpectra(const SpectraData& spectra, MeasurementRecord& record) = 0;
    // The trend view: the velocity of the shown axes over the plot's range, the zone
    // boundaries as bands behind it, the alarms as marks.
    virtual void DrawTrend(const TrendPlot& plot) = 0;
    // Called when the user moves the trend view's range (zoom, pan: `live` false) or gives it
    // back (a double click: `live` true).
    virtual void SetTrendRangeHandler(std::function<void(double fromS, double toS, bool live)>) = 0;

    virtual const ChartFlags& Flags() const = 0;
    // The axis has been drawn at least once.
    virtual bool EverDrawn(int axis) const = 0;
    // Clears the show flag and removes the axis's series if the chart still holds it.
    virtual void HideSeries(int axis) = 0;
    // Sets the show flag; the caller redraws.
    virtual void ShowSeries(int axis) = 0;
    // While drawing is stopped: a click on a point of a shown series labels it.
    virtual void AttachPointLabels() = 0;

    virtual void ToggleCrossHair() = 0;
    virtual void ToggleXRuler() = 0;
    virtual void ToggleYRuler() = 0;
    virtual void ToggleBottomAxis() = 0;
    virtual void ToggleLeftAxis() = 0;
    virtual void ShowMousePointer() = 0;

    // Called whenever the cross-hair or a ruler has moved, or their positions have taken
    // another meaning (a view switch, a new rate behind the time axis).
    virtual void SetCursorsMovedHandler(std::function<void()> handler) = 0;
    // The four readout texts from the cursors' current positions, values in the unit.
    virtual std::array<QString, 4> ReadoutTexts(bool unitIsG) = 0;

    // Saves an 800 x 360 picture of the chart without cursors into `folder` (created when
    // missing), named after the model and the local time, never over an existing file.
    virtual PictureResult ExportPicture(const QString& folder, const QString& modelName) = 0;
};

// Suspends a chart's refreshing for a scope: what is asked for meanwhile is drawn once.
class ChartRefreshBatch {
  public:
    explicit ChartRefreshBatch(ChartView* chart) : chart_(chart) {
        if (chart_ != nullptr) {
            chart_->SuspendRefresh();
        }
    }
    ~ChartRefreshBatch() {
        if (chart_ != nullptr) {
            chart_->ResumeRefresh();
        }
    }
    ChartRefreshBatch(const ChartRefreshBatch&) = delete;
    ChartRefreshBatch& operator=(const ChartRefreshBatch&) = delete;

  private:
    ChartView* chart_;
};

// How a tool bar button shows the state behind it.
enum class ButtonState {
    Command,  // a plain command
    Off,      // a switch, not pressed
    On,       // a switch, pressed
};

// The chart tool bar: twelve command buttons with tips that follow the chart's state.
class ToolbarView {
  public:
    virtual ~ToolbarView() = default;
    // `onCommand` gets each pressed button's command id; `tipOf` gives a button's tip and
    // `stateOf` its state at the moment they are shown.
    virtual void SetUpToolbar(std::function<void(int command)> onCommand,
                              std::function<QString(int command)> tipOf,
                              std::function<ButtonState(int command)> stateOf) = 0;
    // Renews every tip, accessible name and pressed state after a state change.
    virtual void RefreshButtons() = 0;
    // After each layout: the host grows to show every button.
    virtual void FitButtons() = 0;
};

// The time/frequency view switch; in the trend view neither half is chosen.
class ViewSwitchView {
  public:
    virtual ~ViewSwitchView() = default;
    // The pictures of the language (0 Chinese), made at the switch's size.
    virtual void SetUpImages(int languageIndex) = 0;
    // The view of the half under the mouse: the time tab on the left.
    virtual ChartViewKind HoverHalf() const = 0;
    virtual void ShowView(ChartViewKind view) = 0;
};

// The traffic box ("Raw data"): the text the log box keeps, as it grows or starts over.
class TrafficBoxView {
  public:
    virtual ~TrafficBoxView() = default;
    virtual void AppendText(std::string_view text) = 0;
    virtual void SetText(std::string_view text) = 0;
};

// The window's background picture: the banner, the panels with their captions and help
// marks. It is drawn, not stretched, so it stays sharp at every window size.
class BackgroundView {
  public:
    virtual ~BackgroundView() = default;
    // Paints picture `bitmapId` over a client area of `size`.
    virtual void Paint(QPainter& painter, int bitmapId, const QSize& size) = 0;
};

}  // namespace velmora
