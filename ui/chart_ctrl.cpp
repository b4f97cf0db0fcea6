#include "chart_ctrl.h"

#include <qdrawutil.h>
#include <QPainter>
#include <algorithm>
#include <ctime>

#include "protocol/frequency_estimator.h"
#include "protocol/measurement_record.h"
#include "protocol/sample_store.h"
#include "ui/line_series.h"
#include "ui/picture_file.h"
#include "ui/value_list_model.h"

namespace velmora {
namespace {

const QColor kSeriesColours[3] = {QColor(255, 0, 0), QColor(0, 139, 0), QColor(0, 0, 0)};
const QColor kGridColour(189, 189, 189);
const QColor kCrossHairColour(85, 85, 85);
const QColor kRulerColour(160, 82, 45);
constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 360;
constexpr int kEdgeWidth = 2;

QFont TitleFont() {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(10.5);
    font.setItalic(false);
    font.setBold(false);
    font.setUnderline(false);
    return font;
}

void StyleAxis(QCPAxis* axis) {
    axis->setBasePen(QPen(Qt::black));
    axis->setTickPen(QPen(Qt::black));
    axis->setSubTickPen(QPen(Qt::black));
    axis->setTickLabelColor(Qt::black);
    axis->grid()->setPen(QPen(kGridColour, 1, Qt::DotLine));
    axis->grid()->setZeroLinePen(Qt::NoPen);
    axis->setLabelColor(Qt::black);
    axis->setLabelFont(TitleFont());
}

// The border of the plot area: the top and right axes without ticks or labels.
void StyleBorderAxis(QCPAxis* axis) {
    axis->setVisible(true);
    axis->setBasePen(QPen(Qt::black));
    axis->setTicks(false);
    axis->setTickLabels(false);
    axis->grid()->setVisible(false);
}

// A third of the way into a range: where a ruler appears.
double AThirdIn(const QCPRange& range) {
    return range.lower + range.size() / 3.0;
}

// The smallest and largest y of the points just drawn, into the record and into the range
// of every series drawn.
void StoreExtremes(const double* y, int count, MeasurementRecord& record, int axis,
                   QCPRange& values, bool& first) {
    if (count <= 0) {
        return;
    }
    const auto [low, high] = std::minmax_element(y, y + count);
    record.min[axis] = *low;
    record.max[axis] = *high;
    values = first ? QCPRange(*low, *high)
                   : QCPRange(std::min(values.lower, *low), std::max(values.upper, *high));
    first = false;
}

// The inner raised edge of the control, drawn over a picture of it.
void DrawRaisedEdge(QPainter& painter, const QRect& rect, const QPalette& palette) {
    qDrawShadePanel(&painter, rect, palette, false, kEdgeWidth / 2);
}

}  // namespace

CChartCtrl::CChartCtrl(QWidget* parent) : QCustomPlot(parent), pointLabelListener_(this) {
    // Lines without antialiasing and without sorting. Point labels sit above the series;
    // the cursors go on the topmost layer, which has a buffer of its own while a cursor is
    // shown, so that moving them redraws only them.
    setNotAntialiasedElements(QCP::aePlottables | QCP::aeGrid | QCP::aeSubGrid | QCP::aeItems);
    setPlottingHints(QCP::phCacheLabels);
    addLayer(QStringLiteral("labels"), layer(QStringLiteral("main")), QCustomPlot::limAbove);
    // The trend view's zone bands lie behind the grid and the series.
    addLayer(QStringLiteral("trendBands"), layer(QStringLiteral("grid")), QCustomPlot::limBelow);
    bandLayer_ = layer(QStringLiteral("trendBands"));
    cursorLayer_ = layer(QStringLiteral("overlay"));
    UpdateCursorLayerMode();
    // The chart paints every pixel of itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSelectionRectMode(QCP::srmZoom);
    // No legend: its items would be measured at every layout.
    setAutoAddPlottableToLegend(false);
    setMouseTracking(true);
    plainTicker_ = xAxis->ticker();
    clockTicker_ = QSharedPointer<QCPAxisTickerDateTime>::create();
    clockTicker_->setDateTimeSpec(Qt::LocalTime);
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange& range) { FollowTrendRange(range); });
}

CChartCtrl::~CChartCtrl() {
    // The cursors and labels remove their items while the plot still exists.
    crossHair_.reset();
    xRuler_.reset();
    yRuler_.reset();
    pointLabelListener_.Forget();
    RemoveTrendItems();
}

void CChartCtrl::SetUpChart(bool unitIsG) {
    SuspendRefresh();
    StyleAxis(xAxis);
    StyleAxis(yAxis);
    StyleBorderAxis(xAxis2);
    StyleBorderAxis(yAxis2);
    setBackground(Qt::white);
    axisRect()->setBackground(Qt::white);
    unitIsG_ = unitIsG;
    ShowAxisTitles();
    legend->setVisible(false);
    Refresh();
    ResumeRefresh();
}

void CChartCtrl::ShowUnit(bool unitIsG) {
    unitIsG_ = unitIsG;
    ShowAxisTitles();
    Refresh();
}

QString CChartCtrl::LeftAxisTitle() const {
    return yAxis->label();
}

KeyUnit CChartCtrl::keyUnit() const {
    if (view_ == ChartViewKind::Spectrum) {
        return KeyUnit::Hertz;
    }
    if (view_ == ChartViewKind::Trend) {
        return KeyUnit::Clock;
    }
    return timeRate_ > 0 ? KeyUnit::Seconds : KeyUnit::Count;
}

void CChartCtrl::ShowBottomTitle() {
    xAxis->setLabel(QString::fromStdString(velmora::BottomAxisTitle(keyUnit())));
}

// The trend view's values are velocities in mm/s, whatever the unit of the samples.
void CChartCtrl::ShowAxisTitles() {
    yAxis->setLabel(view_ == ChartViewKind::Trend
                        ? QString::fromStdString(TrendAxisTitle())
                        : QString::fromStdString(ValueListModel::LeftAxisTitle(unitIsG_)));
    ShowBottomTitle();
}

// A time position means nothing in the spectrum view and the other way round: each view
// keeps where its cross-hair and rulers stood.
void CChartCtrl::ShowView(ChartViewKind view) {
    if (view != view_) {
        ShownPlaces() = CurrentPlaces();
        if (view_ == ChartViewKind::Trend) {
            RemoveTrendItems();
        }
        view_ = view;
        xAxis->setTicker(view_ == ChartViewKind::Trend ? QSharedPointer<QCPAxisTicker>(clockTicker_)
                                                       : plainTicker_);
        ApplyPlaces(ShownPlaces());
    }
    ShowAxisTitles();
    Refresh();
    NotifyCursorsMoved();
}

QString CChartCtrl::BottomAxisTitle() const {
    return xAxis->label();
}

void CChartCtrl::SuspendRefresh() {
    ++suspendDepth_;
}

void CChartCtrl::ResumeRefresh() {
    if (suspendDepth_ > 0 && --suspendDepth_ == 0 && refreshPending_) {
        refreshPending_ = false;
        ++replotCount_;
        replot();
    }
}

void CChartCtrl::Refresh() {
    if (suspendDepth_ > 0) {
        refreshPending_ = true;
        return;
    }
    ++replotCount_;
    replot();
}

void CChartCtrl::RemoveAllSeries() {
    pointLabelListener_.Forget();
    clearGraphs();
}

QCPGraph* CChartCtrl::NewSeries(int axis) {
    QCPGraph* series = new LineSeries(xAxis, yAxis);
    series->setPen(QPen(kSeriesColours[axis], 1));
    series->setAntialiased(false);
    series->setSelectable(QCP::stNone);
    seriesIds_[axis] = nextSeriesId_++;
    series->setProperty("seriesId", seriesIds_[axis]);
    return series;
}

bool CChartCtrl::HoldsShownSeries() const {
    int shown = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (flags_.showAxis[axis]) {
            if (shown >= graphCount() || HeldSeries(axis) != graph(shown)) {
                return false;
            }
            ++shown;
        }
    }
    return shown > 0 && graphCount() == shown;
}

QCPGraph* CChartCtrl::HeldSeries(int axis) const {
    if (seriesIds_[axis] == 0) {
        return nullptr;
    }
    for (int i = 0; i < graphCount(); ++i) {
        if (graph(i)->property("seriesId").toInt() == seriesIds_[axis]) {
            return graph(i);
        }
    }
    return nullptr;
}

void CChartCtrl::DrawWaveforms(const SampleStore& store, int drawLength, int sampleRate,
                               MeasurementRecord& record) {
    const int count = std::clamp(drawLength, 0, SampleStore::kHistory);
    UseTimeRate(sampleRate);
    // Places never filled hold no sample: they stay empty at the left.
    const int first = count - std::min(count, store.Filled());
    const double* keys = timeRate_ > 0 ? timeKeys_.data() : store.xValues().data();
    DrawSeries(
        keys, first, count, [&](int axis) { return store.Newest(axis, count); }, record, false);
}

void CChartCtrl::DrawSpectra(const SpectraData& spectra, MeasurementRecord& record) {
    const int count = std::clamp(spectra.count, 0, FrequencyEstimator::kAxisBins);
    DrawSeries(
        spectra.frequencies, 0, count, [&](int axis) { return spectra.magnitudes[axis]; }, record,
        true);
}

void CChartCtrl::DrawSeries(const double* x, int first, int count,
                            const std::function<const double*(int axis)>& valuesOf,
                            MeasurementRecord& record, bool zeroMinimum) {
    SuspendRefresh();
    // The series of the last rebuild take the new points when they are still the shown
    // ones, in order; otherwise the chart starts over with new series.
    const bool keepSeries = HoldsShownSeries();
    if (keepSeries) {
        pointLabelListener_.Forget();
    } else {
        RemoveAllSeries();
    }
    const int drawn = count - first;
    QVector<QCPGraphData> points(drawn);
    QCPRange values;
    bool noValuesYet = true;
    for (int axis = 0; axis < 3; ++axis) {
        if (!flags_.showAxis[axis]) {
            continue;
        }
        const double* y = valuesOf(axis);
        for (int i = first; i < count; ++i) {
            points[i - first] = QCPGraphData(x[i], y[i]);
        }
        QCPGraph* series = keepSeries ? HeldSeries(axis) : NewSeries(axis);
        series->data()->set(points, true);
        StoreExtremes(y + first, drawn, record, axis, values, noValuesYet);
        if (zeroMinimum && drawn > 0) {
            record.min[axis] = 0;
        }
    }
    if (count > 0) {
        FitRange(QCPRange(x[0], x[count - 1]), noValuesYet ? nullptr : &values);
    }
    PlaceRulersInSight();
    Refresh();
    ResumeRefresh();
}

// Both axes follow the shown series' data; without any they keep their range.
void CChartCtrl::RestoreAutomaticRange() {
    bool any = false;
    for (int i = 0; i < graphCount(); ++i) {
        any = any || !graph(i)->data()->isEmpty();
    }
    if (any) {
        rescaleAxes(true);
        const QCPRange values = yAxis->range();
        FitRange(xAxis->range(), &values);
    }
    Refresh();
}

// The rebuilds know their data's extent already, so they set the range without another
// pass over the points. Without values (nothing received yet) the value axis stays.
void CChartCtrl::FitRange(const QCPRange& keys, const QCPRange* values) {
    xAxis->setRange(keys.size() > 0 ? keys : QCPRange(keys.lower - 0.5, keys.upper + 0.5));
    if (values != nullptr) {
        // A little room above and below, so peaks do not touch the border.
        const double room = values->size() > 0 ? values->size() * 0.04 : 0.5;
        yAxis->setRange(values->lower - room, values->upper + room);
    }
}

void CChartCtrl::HideSeries(int axis) {
    flags_.showAxis[axis] = false;
    if (QCPGraph* series = HeldSeries(axis)) {
        removeGraph(series);
        Refresh();
    }
}

void CChartCtrl::AttachPointLabels() {
    for (int axis = 0; axis < 3; ++axis) {
        if (!flags_.showAxis[axis]) {
            continue;
        }
        if (QCPGraph* series = HeldSeries(axis)) {
            pointLabelListener_.Attach(series);
        }
    }
}

void CChartCtrl::ToggleCrossHair() {
    SuspendRefresh();
    if (flags_.crossHairOff) {
        pointerHidden_ = true;
        flags_.crossHairOff = false;
        crossHair_ = std::make_unique<CChartCrossHairCursor>(this, cursorLayer_, kCrossHairColour);
    } else {
        pointerHidden_ = false;
        flags_.crossHairOff = true;
        crossHair_.reset();
    }
    UpdateCursorLayerMode();
    UpdatePointerShape(mapFromGlobal(QCursor::pos()));
    Refresh();
    ResumeRefresh();
    NotifyCursorsMoved();
}

// A ruler appears where it is seen: a third of the way into the visible range.
void CChartCtrl::ToggleXRuler() {
    if (flags_.xRulerOff) {
        rulerY_ = AThirdIn(yAxis->range());
        xRulerListener_.lastY = rulerY_;
        ShownPlaces().rulerYPlaced = true;
    }
    flags_.xRulerOff = !SwitchRuler(xRuler_, CChartDragLineCursor::Orientation::Horizontal, rulerY_,
                                    xRulerListener_);
    NotifyCursorsMoved();
}

void CChartCtrl::ToggleYRuler() {
    if (flags_.yRulerOff) {
        rulerX_ = AThirdIn(xAxis->range());
        yRulerListener_.lastX = rulerX_;
        yRulerListener_.lastY = rulerY_;
        ShownPlaces().rulerXPlaced = true;
    }
    flags_.yRulerOff = !SwitchRuler(yRuler_, CChartDragLineCursor::Orientation::Vertical, rulerX_,
                                    yRulerListener_);
    NotifyCursorsMoved();
}

void CChartCtrl::PlaceVerticalRuler() {
    rulerX_ = AThirdIn(xAxis->range());
    yRulerListener_.lastX = rulerX_;
    yRuler_->SetPosition(rulerX_);
    ShownPlaces().rulerXPlaced = true;
}

void CChartCtrl::PlaceHorizontalRuler() {
    rulerY_ = AThirdIn(yAxis->range());
    xRulerListener_.lastY = rulerY_;
    xRuler_->SetPosition(rulerY_);
    ShownPlaces().rulerYPlaced = true;
}

void CChartCtrl::PlaceRulersInSight() {
    bool moved = false;
    if (yRuler_ && (!ShownPlaces().rulerXPlaced || !xAxis->range().contains(yRuler_->position()))) {
        PlaceVerticalRuler();
        moved = true;
    }
    if (xRuler_ && !ShownPlaces().rulerYPlaced) {
        PlaceHorizontalRuler();
        moved = true;
    }
    if (moved) {
        NotifyCursorsMoved();
    }
}

bool CChartCtrl::SwitchRuler(std::unique_ptr<CChartDragLineCursor>& ruler,
                             CChartDragLineCursor::Orientation orientation, double position,
                             CCustomCursorListener& listener) {
    SuspendRefresh();
    const bool on = !ruler;
    if (on) {
        ruler =
            std::make_unique<CChartDragLineCursor>(this, cursorLayer_, orientation, kRulerColour);
        ruler->SetPosition(position);
        ruler->AddListener(&listener);
    } else {
        if (draggedRuler_ == ruler.get()) {
            draggedRuler_ = nullptr;
        }
        ruler.reset();
    }
    UpdateCursorLayerMode();
    Refresh();
    ResumeRefresh();
    return on;
}

// Without a cursor the whole chart is one buffer: every paint then copies one picture
// instead of blending a second, empty one over it.
void CChartCtrl::UpdateCursorLayerMode() {
    const bool anyCursor = crossHair_ || xRuler_ || yRuler_;
    cursorLayer_->setMode(anyCursor ? QCPLayer::lmBuffered : QCPLayer::lmLogical);
}

void CChartCtrl::ToggleBottomAxis() {
    flags_.bottomAxisShown = !flags_.bottomAxisShown;
    xAxis->setVisible(flags_.bottomAxisShown);
    Refresh();
}

void CChartCtrl::ToggleLeftAxis() {
    flags_.leftAxisShown = !flags_.leftAxisShown;
    yAxis->setVisible(flags_.leftAxisShown);
    Refresh();
}

void CChartCtrl::ShowMousePointer() {
    pointerHidden_ = false;
    UpdatePointerShape(mapFromGlobal(QCursor::pos()));
}

CChartCtrl::CursorPlaces& CChartCtrl::ShownPlaces() {
    return places_[static_cast<int>(view_)];
}

CChartCtrl::CursorPlaces CChartCtrl::CurrentPlaces() const {
    CursorPlaces places = places_[static_cast<int>(view_)];
    if (crossHair_) {
        places.crossX = crossHair_->x();
        places.crossY = crossHair_->y();
    }
    places.rulerX = yRulerListener_.lastX;
    places.rulerY = xRulerListener_.lastY;
    return places;
}

// Rulers not yet placed in this view stay until the rebuild of this view's data places
// them (PlaceRulersInSight).
void CChartCtrl::ApplyPlaces(const CursorPlaces& places) {
    if (crossHair_) {
        crossHair_->MoveTo(places.crossX, places.crossY);
    }
    yRulerListener_.lastX = places.rulerX;
    xRulerListener_.lastY = places.rulerY;
    rulerX_ = places.rulerX;
    rulerY_ = places.rulerY;
    if (yRuler_ && places.rulerXPlaced) {
        yRuler_->SetPosition(places.rulerX);
    }
    if (xRuler_ && places.rulerYPlaced) {
        xRuler_->SetPosition(places.rulerY);
    }
}

void CChartCtrl::UseTimeRate(int rate) {
    if (rate == timeRate_ && (rate == 0 || !timeKeys_.empty())) {
        return;
    }
    const int oldRate = timeRate_;
    timeRate_ = std::max(rate, 0);
    timeKeys_.resize(SampleStore::kHistory);
    for (int i = 0; i < SampleStore::kHistory; ++i) {
        timeKeys_[i] = timeRate_ > 0 ? static_cast<double>(i) / timeRate_ : i;
    }
    auto rescale = [&](CursorPlaces& places) {
        places.crossX = RescaleTimeKey(places.crossX, oldRate, timeRate_);
        places.rulerX = RescaleTimeKey(places.rulerX, oldRate, timeRate_);
    };
    if (view_ == ChartViewKind::Time) {
        CursorPlaces places = CurrentPlaces();
        rescale(places);
        ApplyPlaces(places);
        ShowBottomTitle();
        NotifyCursorsMoved();
    } else {
        rescale(places_[0]);  // the time view's, kept while the spectra are shown
    }
}

void CChartCtrl::SetCursorsMovedHandler(std::function<void()> handler) {
    onCursorsMoved_ = std::move(handler);
}

void CChartCtrl::NotifyCursorsMoved() {
    if (onCursorsMoved_) {
        onCursorsMoved_();
    }
}

std::array<QString, 4> CChartCtrl::ReadoutTexts(bool unitIsG) {
    rulerX_ = yRulerListener_.lastX;
    rulerY_ = xRulerListener_.lastY;
    ReadoutInput input;
    input.rulerX = rulerX_;
    input.rulerY = rulerY_;
    if (crossHair_) {
        input.crossX = crossHair_->x();
        input.crossY = crossHair_->y();
    }
    input.keyUnit = keyUnit();
    input.unitIsG = unitIsG;
    const std::array<std::string, 4> texts = velmora::ReadoutTexts(input);
    return {QString::fromStdString(texts[0]), QString::fromStdString(texts[1]),
            QString::fromStdString(texts[2]), QString::fromStdString(texts[3])};
}

// The picture has its own size and layout; the cursors are drawn on the screen only.
QImage CChartCtrl::Picture() {
    cursorLayer_->setVisible(false);
    QPixmap picture = toPixmap(kPictureWidth, kPictureHeight);
    cursorLayer_->setVisible(true);
    {
        QPainter painter(&picture);
        DrawRaisedEdge(painter, picture.rect(), palette());
    }
    // Drawing the picture laid the chart out for its size; lay it out for the screen again.
    ++replotCount_;
    replot();
    return picture.toImage();
}

PictureResult CChartCtrl::ExportPicture(const QString& folder, const QString& modelName) {
    return SavePictureFile(Picture(), folder, modelName, std::time(nullptr));
}

void CChartCtrl::paintEvent(QPaintEvent* event) {
    QCustomPlot::paintEvent(event);
    QPainter painter(this);
    DrawRaisedEdge(painter, rect(), palette());
}

}  // namespace velmora
