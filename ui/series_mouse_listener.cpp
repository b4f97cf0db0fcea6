/*
 * Puts balloon labels on graph points and finds the point under the pointer. Graphs are registered
 * with Attach; PointAt searches them and yields a graph and an index in the form
 * OnMouseEventSeries takes. Each label is a pair of plot items, a ring and a text box, which the
 * plot owns and labels_ refers to. Forget has to run when the graphs are replaced, because
 * attached_ holds plain pointers.
 */
#include "series_mouse_listener.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

#include "ui/chart_model.h"

namespace velmora {

CCustomSeriesMouseListener::CCustomSeriesMouseListener(QCustomPlot* plot) : plot_(plot) {}

void CCustomSeriesMouseListener::OnMouseEventSeries(MouseEvent kind, const QPointF&,
                                                    QCPGraph* series, int pointIndex) {
    // Attachment is checked before the series is used, so a pointer dropped by Forget is not
    // followed. The index must lie within the graph's present data.
    if (kind != MouseEvent::LeftPress || !IsAttached(series) || pointIndex < 0 ||
        pointIndex >= series->dataCount()) {
        return;
    }
    const QCPGraphData& point = *(series->data()->constBegin() + pointIndex);
    CChartBalloonLabel label;
    label.series = series;
    label.pointIndex = pointIndex;
    label.marker = new QCPItemTracer(plot_);
    // The plot must already have a layer of this name; otherwise the item stays on the layer it
    // was created on.
    label.marker->setLayer(QStringLiteral("labels"));
    label.marker->setStyle(QCPItemTracer::tsCircle);
    label.marker->setSize(6);
    label.marker->setPen(series->pen());
    // Plot coordinates, not pixels, so ring and box stay with the point when the axes are zoomed
    // or moved.
    label.marker->position->setCoords(point.key, point.value);
    label.box = new QCPItemText(plot_);
    label.box->setLayer(QStringLiteral("labels"));
    label.box->position->setCoords(point.key, point.value);
    // The position is the middle of the box's left edge, so the text runs to the right of the
    // point.
    label.box->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label.box->setTextAlignment(Qt::AlignLeft);
    label.box->setText(QString::fromStdString(PointLabelText(point.value)));
    label.box->setPen(QPen(QColor(120, 120, 120)));
    label.box->setBrush(QColor(255, 255, 225, 230));
    label.box->setPadding(QMargins(2, 1, 4, 1));
    // Lets the box of a point near the edge run past the axis rect instead of being cut off.
    label.box->setClipToAxisRect(false);
    labels_.push_back(label);
    plot_->replot();
}

void CCustomSeriesMouseListener::Attach(QCPGraph* series) {
    if (!IsAttached(series)) {
        attached_.push_back(series);
    }
}

bool CCustomSeriesMouseListener::IsAttached(const QCPGraph* series) const {
    return std::find(attached_.begin(), attached_.end(), series) != attached_.end();
}

void CCustomSeriesMouseListener::Forget() {
    for (const CChartBalloonLabel& label : labels_) {
        // removeItem deletes the item, so the lists must be cleared afterwards. Nothing is redrawn
        // here; the change shows at the next replot.
        plot_->removeItem(label.marker);
        plot_->removeItem(label.box);
    }
    labels_.clear();
    attached_.clear();
}

// The points are sorted by key, so only those whose key lies within reach of the pointer
// in pixels are measured.
bool CCustomSeriesMouseListener::PointAt(const QPointF& point, double reach, QCPGraph*& series,
                                         int& pointIndex) const {
    // Starting at the reach itself makes it the limit: a point exactly that far away still counts.
    // The outputs are left untouched when nothing is found.
    double best = reach;
    bool found = false;
    for (QCPGraph* candidate : attached_) {
        if (!candidate->visible()) {
            continue;
        }
        QCPAxis* keyAxis = candidate->keyAxis();
        QCPAxis* valueAxis = candidate->valueAxis();
        // The reach is turned into keys at the present zoom: for a pointer at x = 100 and a reach
        // of 5, the keys under pixels 95 and 105. On a reversed axis the first is the larger,
        // hence the min and max below.
        const double lowKey = keyAxis->pixelToCoord(point.x() - reach);
        const double highKey = keyAxis->pixelToCoord(point.x() + reach);
        const auto data = candidate->data();
        // False keeps the range tight; by default it would take in one neighbour beyond each end.
        auto it = data->findBegin(std::min(lowKey, highKey), false);
        const auto end = data->findEnd(std::max(lowKey, highKey), false);
        for (; it != end; ++it) {
            const double dx = keyAxis->coordToPixel(it->key) - point.x();
            const double dy = valueAxis->coordToPixel(it->value) - point.y();
            const double distance = std::hypot(dx, dy);
            // On equal distance the later candidate wins, so a series attached later goes before
            // an earlier one. A NaN value fails the comparison and is passed over.
            if (distance <= best) {
                best = distance;
                series = candidate;
                pointIndex = static_cast<int>(it - data->constBegin());
                found = true;
            }
        }
    }
    return found;
}

// The index must lie within labels(); it is not checked.
QString CCustomSeriesMouseListener::LabelText(int i) const {
    return labels_[i].box->text();
}

}  // namespace velmora
