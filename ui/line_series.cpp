#include "line_series.h"

#include <cmath>
#include <vector>

namespace velmora {
namespace {

// A linear axis as pixel = base + (coordinate - origin) * scale, the chart kit's own
// formula without its per-point checks.
struct AxisMap {
    explicit AxisMap(const QCPAxis& axis) {
        const QCPRange range = axis.range();
        const QRect rect = axis.axisRect()->rect();
        const bool horizontal = axis.orientation() == Qt::Horizontal;
        const double length = horizontal ? rect.width() : rect.height();
        origin = axis.rangeReversed() ? range.upper : range.lower;
        scale = length / range.size() * (axis.rangeReversed() ? -1 : 1) * (horizontal ? 1 : -1);
        base = horizontal ? rect.left() : rect.bottom();
    }
    double operator()(double coordinate) const { return base + (coordinate - origin) * scale; }

    double origin;
    double scale;
    double base;
};

}  // namespace

LineSeries::LineSeries(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

bool LineSeries::DrawnPlainly() const {
    return mKeyAxis && mValueAxis && mKeyAxis->orientation() == Qt::Horizontal &&
           mKeyAxis->scaleType() == QCPAxis::stLinear &&
           mValueAxis->scaleType() == QCPAxis::stLinear && mLineStyle == lsLine &&
           mScatterStyle.isNone() && mBrush.style() == Qt::NoBrush && !mChannelFillGraph &&
           mSelection.isEmpty() && mPen.style() != Qt::NoPen;
}

void LineSeries::draw(QCPPainter* painter) {
    if (!DrawnPlainly()) {
        QCPGraph::draw(painter);
        return;
    }
    const QCPRange keys = mKeyAxis->range();
    if (keys.size() <= 0 || mDataContainer->isEmpty()) {
        return;
    }
    // The points in sight and one beyond each end, so the line runs on to the border.
    const auto begin = mDataContainer->findBegin(keys.lower);
    const auto end = mDataContainer->findEnd(keys.upper);
    const AxisMap x(*mKeyAxis);
    const AxisMap y(*mValueAxis);
    std::vector<QPointF> line;
    line.reserve(static_cast<size_t>(end - begin));
    for (auto point = begin; point != end; ++point) {
        if (!std::isfinite(point->key) || !std::isfinite(point->value)) {
            QCPGraph::draw(painter);  // gaps in the line are the kit's business
            return;
        }
        line.emplace_back(x(point->key), y(point->value));
    }
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    applyDefaultAntialiasingHint(painter);
    painter->drawPolyline(line.data(), static_cast<int>(line.size()));
}

}  // namespace velmora
