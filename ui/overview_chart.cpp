/*
 * Shows a whole recording as three strips, one per axis, over a common time axis, and lets the
 * user pick a stretch of it by dragging. SetRecording keeps only a pointer to the analysis, which
 * Redraw and the mouse handlers read later, so it must outlive its use here. Redraw makes the
 * traces for the current strip width, and a change of width makes them anew. During a drag
 * SetStretch moves the marks as a preview; stretchChosen is emitted only on release.
 */
#include "overview_chart.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "record/plot_trace.h"
#include "record/recording_analysis.h"

namespace velmora {
namespace {

const QColor kAxisColours[3] = {QColor(255, 0, 0), QColor(0, 139, 0), QColor(0, 0, 0)};
const char* const kAxisNames[3] = {"X", "Y", "Z"};
// A drag shorter than this is a click and changes nothing.
constexpr double kLeastDragPixels = 3;

}  // namespace

COverviewChart::COverviewChart(QWidget* parent) : QCustomPlot(parent) {
    setNotAntialiasedElements(QCP::aeAll);
    setAutoAddPlottableToLegend(false);
    // Removes the plot's ready-made axis rect to free row 0 for the first strip. The plot's own
    // xAxis and yAxis go with it, so the code below reaches axes through strips_.
    plotLayout()->clear();
    for (int axis = 0; axis < 3; ++axis) {
        auto* strip = new QCPAxisRect(this);
        strip->setupFullAxesBox(false);
        strip->axis(QCPAxis::atBottom)->setTickLabels(axis == 2);
        strip->axis(QCPAxis::atLeft)->setLabel(QString::fromLatin1(kAxisNames[axis]));
        strip->axis(QCPAxis::atLeft)->ticker()->setTickCount(2);
        strip->setMargins(QMargins(0, 0, 0, 0));
        strip->setAutoMargins(QCP::msLeft | (axis == 2 ? QCP::msBottom : QCP::msNone));
        strip->setMinimumMargins(QMargins(70, 2, 12, 2));
        plotLayout()->addElement(axis, 0, strip);
        strips_[axis] = strip;
        auto* graph = new QCPGraph(strip->axis(QCPAxis::atBottom), strip->axis(QCPAxis::atLeft));
        graph->setPen(QPen(kAxisColours[axis], 1));
        graph->setAntialiased(false);
        graph->setSelectable(QCP::stNone);
        graphs_[axis] = graph;
        auto* mark = new QCPItemRect(this);
        mark->setClipAxisRect(strip);
        mark->setClipToAxisRect(true);
        for (QCPItemPosition* corner : {mark->topLeft, mark->bottomRight}) {
            corner->setAxisRect(strip);
            corner->setAxes(strip->axis(QCPAxis::atBottom), strip->axis(QCPAxis::atLeft));
            // Across, the mark is held in seconds and follows the time axis; down, it is a share
            // of the strip's height, so 0 to 1 covers it fully whatever the value range.
            corner->setTypeX(QCPItemPosition::ptPlotCoords);
            corner->setTypeY(QCPItemPosition::ptAxisRectRatio);
        }
        mark->setPen(QPen(QColor(30, 90, 200), 1));
        mark->setBrush(QColor(30, 90, 200, 40));
        mark->setSelectable(false);
        marks_[axis] = mark;
    }
    // The strips share one time axis.
    for (int axis = 0; axis < 2; ++axis) {
        // The link runs one way, from the bottom strip to the other two, so a new time range has
        // to be set on strips_[2].
        connect(
            strips_[2]->axis(QCPAxis::atBottom), qOverload<const QCPRange&>(&QCPAxis::rangeChanged),
            strips_[axis]->axis(QCPAxis::atBottom), qOverload<const QCPRange&>(&QCPAxis::setRange));
    }
    auto* group = new QCPMarginGroup(this);
    for (QCPAxisRect* strip : strips_) {
        // Gives the strips the same left margin, however wide their tick labels are, so that one
        // pixel column is the same moment in all three. KeyAt relies on this.
        strip->setMarginGroup(QCP::msLeft | QCP::msRight, group);
    }
    strips_[2]->axis(QCPAxis::atBottom)->setLabel(QStringLiteral("s"));
}

void COverviewChart::SetRecording(const RecordingAnalysis* analysis, const QString& valueUnit) {
    analysis_ = analysis;
    for (int axis = 0; axis < 3; ++axis) {
        strips_[axis]
            ->axis(QCPAxis::atLeft)
            ->setLabel(
                QStringLiteral("%1 (%2)").arg(QString::fromLatin1(kAxisNames[axis]), valueUnit));
    }
    drawnWidth_ = -1;
    Redraw();
}

// Emits nothing, so a caller can set the stretch without getting it back as a user's choice. The
// queued replot merges several calls in quick succession into one drawing.
void COverviewChart::SetStretch(double from, double to) {
    from_ = from;
    to_ = to;
    for (QCPItemRect* mark : marks_) {
        mark->topLeft->setCoords(from, 0);
        mark->bottomRight->setCoords(to, 1);
    }
    replot(rpQueuedReplot);
}

void COverviewChart::Redraw() {
    if (analysis_ == nullptr) {
        return;
    }
    // The floor keeps the time range from being empty when the recording has no length.
    const double end = std::max(analysis_->DurationSeconds(), 1e-3);
    const int columns = std::max(1, strips_[0]->width());
    for (int axis = 0; axis < 3; ++axis) {
        const PlotTrace trace =
            MakePlotTrace(analysis_->Seconds(), analysis_->Acceleration(axis), analysis_->Runs(), 0,
                          end, static_cast<std::size_t>(columns));
        QVector<QCPGraphData> points(static_cast<int>(trace.keys.size()));
        for (int i = 0; i < points.size(); ++i) {
            points[i] = QCPGraphData(trace.keys[i], trace.values[i]);
        }
        // The true promises keys in ascending order, and the container then skips sorting.
        graphs_[axis]->data()->set(points, true);
        bool found = false;
        QCPRange values = graphs_[axis]->data()->valueRange(found);
        // No values or a flat line gives no usable range, so it is widened by 1 each way: a
        // constant 2 becomes 1 to 3, and with the 8% room below 0.84 to 3.16.
        if (!found || values.size() <= 0) {
            values = QCPRange(values.lower - 1, values.upper + 1);
        }
        const double room = values.size() * 0.08;
        strips_[axis]->axis(QCPAxis::atLeft)->setRange(values.lower - room, values.upper + room);
    }
    strips_[2]->axis(QCPAxis::atBottom)->setRange(0, end);
    drawnWidth_ = columns;
    replot(rpQueuedReplot);
}

void COverviewChart::resizeEvent(QResizeEvent* event) {
    QCustomPlot::resizeEvent(event);
    // The strips' width is known once the layout has run.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The traces depend on the width alone, so a change of height needs no new ones.
            if (strips_[0]->width() != drawnWidth_) {
                Redraw();
            }
        },
        Qt::QueuedConnection);
}

double COverviewChart::KeyAt(double pixelX) const {
    return strips_[2]->axis(QCPAxis::atBottom)->pixelToCoord(pixelX);
}

void COverviewChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && analysis_ != nullptr) {
        dragging_ = true;
        // The start is kept twice: in seconds for the stretch, in pixels for telling a click from
        // a drag. The old stretch is saved too, since the first move overwrites from_ and to_.
        dragStart_ = KeyAt(event->position().x());
        pressX_ = event->position().x();
        previousFrom_ = from_;
        previousTo_ = to_;
        event->accept();
        return;
    }
    QCustomPlot::mousePressEvent(event);
}

void COverviewChart::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        const double key = KeyAt(event->position().x());
        // min and max let the drag run either way. The key is not clamped here and may lie outside
        // the recording until release.
        SetStretch(std::min(dragStart_, key), std::max(dragStart_, key));
        event->accept();
        return;
    }
    QCustomPlot::mouseMoveEvent(event);
}

void COverviewChart::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        const double end = analysis_->DurationSeconds();
        const double key = KeyAt(event->position().x());
        // Brings the ends back into the recording: on one of 10 s, a drag from 8 to 12 gives 8 to
        // 10. A drag wholly past the end gives 10 to 10, which is empty and restores the earlier
        // stretch like a click.
        const double from = std::clamp(std::min(dragStart_, key), 0.0, end);
        const double to = std::clamp(std::max(dragStart_, key), 0.0, end);
        if (std::abs(event->position().x() - pressX_) < kLeastDragPixels || !(to > from)) {
            SetStretch(previousFrom_, previousTo_);  // a click, not a drag
            event->accept();
            return;
        }
        SetStretch(from, to);
        emit stretchChosen(from, to);
        event->accept();
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
}

}  // namespace velmora
