/*
 * An interactive chart with a cross-hair, two draggable rulers, zooming and right-button panning,
 * plus a function that saves a chart as a picture. The cursors live on the overlay layer, which is
 * buffered while one is shown, so moving them redraws that layer and not the graphs. Mouse events
 * are offered to rulers and panning first and reach QCustomPlot if neither takes them. Changes to
 * the cursors are announced with cursorsMoved, after which ReadoutText gives the current figures.
 */
#include "study_chart.h"

#include <QBuffer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cmath>

namespace velmora {
namespace {

const QColor kCrossHairColour(85, 85, 85);
const QColor kRulerColour(160, 82, 45);

// Six significant digits, with an exponent where that is shorter: 1234567 becomes "1.23457e+06".
QString Number(double value) {
    return QString::number(value, 'g', 6);
}

}  // namespace

CStudyChart::CStudyChart(QWidget* parent) : QCustomPlot(parent) {
    setNotAntialiasedElements(QCP::aePlottables | QCP::aeGrid | QCP::aeSubGrid | QCP::aeItems);
    // QCustomPlot creates this layer itself, above its other default layers.
    cursorLayer_ = layer(QStringLiteral("overlay"));
    setSelectionRectMode(QCP::srmZoom);
    // Range dragging is left out: a left drag draws the zoom rectangle, and moving the view is the
    // right button's job through panning_.
    setInteractions(QCP::iRangeZoom);
    // The wheel changes the horizontal range and leaves the value axis as it is.
    axisRect()->setRangeZoom(Qt::Horizontal);
    setAutoAddPlottableToLegend(false);
    // Move events are needed with no button held, for the cross-hair to follow the pointer and for
    // the pointer's shape to change near a ruler.
    setMouseTracking(true);
    // The top and right axes carry no ticks or numbers; they just close the frame around the plot.
    xAxis2->setVisible(true);
    xAxis2->setTicks(false);
    xAxis2->setTickLabels(false);
    yAxis2->setVisible(true);
    yAxis2->setTicks(false);
    yAxis2->setTickLabels(false);
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->grid()->setPen(QPen(QColor(189, 189, 189), 1, Qt::DotLine));
    }
}

CStudyChart::~CStudyChart() {
    // The cursors were given this chart and its layer, so they are destroyed while both still
    // exist.
    crossHair_.reset();
    horizontalRuler_.reset();
    verticalRuler_.reset();
}

void CStudyChart::UpdateCursorLayer() {
    const bool any = crossHair_ || horizontalRuler_ || verticalRuler_;
    // A buffered layer has a paint buffer of its own and can be redrawn alone. With no cursor left
    // it goes back to sharing one. The full replot afterwards brings the buffers in line with the
    // new mode.
    cursorLayer_->setMode(any ? QCPLayer::lmBuffered : QCPLayer::lmLogical);
    replot(rpQueuedReplot);
    emit cursorsMoved();
}

void CStudyChart::SetCrossHair(bool on) {
    // Setting the present state again would otherwise recreate the cross-hair and move it back to
    // the centre.
    if (on == crossHairOn()) {
        return;
    }
    if (on) {
        crossHair_ = std::make_unique<CChartCrossHairCursor>(this, cursorLayer_, kCrossHairColour);
        crossHair_->MoveTo(xAxis->range().center(), yAxis->range().center());
    } else {
        crossHair_.reset();
    }
    UpdateCursorLayer();
}

void CStudyChart::SetHorizontalRuler(bool on) {
    if (on == horizontalRulerOn()) {
        return;
    }
    if (on) {
        horizontalRuler_ = std::make_unique<CChartDragLineCursor>(
            this, cursorLayer_, CChartDragLineCursor::Orientation::Horizontal, kRulerColour);
        // A quarter of the way up the visible range, clear of a new cross-hair in the middle: for
        // 0 to 8 the ruler starts at 2 and the cross-hair at 4.
        horizontalRuler_->SetPosition(yAxis->range().lower + yAxis->range().size() / 4);
    } else {
        // A ruler can be switched off during a drag; the next mouse move would then use a deleted
        // object.
        if (draggedRuler_ == horizontalRuler_.get()) {
            draggedRuler_ = nullptr;
        }
        horizontalRuler_.reset();
    }
    UpdateCursorLayer();
}

void CStudyChart::SetVerticalRuler(bool on) {
    if (on == verticalRulerOn()) {
        return;
    }
    if (on) {
        verticalRuler_ = std::make_unique<CChartDragLineCursor>(
            this, cursorLayer_, CChartDragLineCursor::Orientation::Vertical, kRulerColour);
        verticalRuler_->SetPosition(xAxis->range().lower + xAxis->range().size() / 4);
    } else {
        if (draggedRuler_ == verticalRuler_.get()) {
            draggedRuler_ = nullptr;
        }
        verticalRuler_.reset();
    }
    UpdateCursorLayer();
}

// With a cross-hair shown, a ruler is given as the distance from it, cross-hair minus ruler;
// alone, it is given by its position. A cross-hair at 5 s, 2 V and a vertical ruler at 3 s read "5
// s, 2 V    Δ 2 s". The text is empty when no cursor is on.
QString CStudyChart::ReadoutText(const QString& keyUnit, const QString& valueUnit) const {
    QStringList parts;
    if (crossHair_) {
        parts << QStringLiteral("%1 %2, %3 %4")
                     .arg(Number(crossHair_->x()), keyUnit, Number(crossHair_->y()), valueUnit);
    }
    if (verticalRuler_) {
        const double key = verticalRuler_->position();
        parts << (crossHair_ ? QStringLiteral("Δ %1 %2").arg(Number(crossHair_->x() - key), keyUnit)
                             : QStringLiteral("| %1 %2").arg(Number(key), keyUnit));
    }
    if (horizontalRuler_) {
        const double value = horizontalRuler_->position();
        parts << (crossHair_
                      ? QStringLiteral("Δ %1 %2").arg(Number(crossHair_->y() - value), valueUnit)
                      : QStringLiteral("— %1 %2").arg(Number(value), valueUnit));
    }
    return parts.join(QStringLiteral("    "));
}

void CStudyChart::mousePressEvent(QMouseEvent* event) {
    const QPointF position = event->position();
    if (event->button() == Qt::RightButton && panning_.Begin(*this, position)) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // A press on a ruler is kept from the base class, which would otherwise begin a zoom
        // rectangle. Elsewhere the press goes on to it.
        if (CChartDragLineCursor* ruler = RulerNear(position)) {
            draggedRuler_ = ruler;
            event->accept();
            return;
        }
    }
    QCustomPlot::mousePressEvent(event);
}

void CStudyChart::mouseMoveEvent(QMouseEvent* event) {
    const QPointF position = event->position();
    // A ruler drag comes before panning, and either one ends the handling here, so the cross-hair
    // stays put meanwhile.
    if (draggedRuler_ != nullptr) {
        draggedRuler_->DragTo(position);
        cursorLayer_->replot();
        emit cursorsMoved();
        event->accept();
        return;
    }
    if (panning_.active()) {
        panning_.MoveTo(*this, position);
        event->accept();
        return;
    }
    // Outside the axis rect the cross-hair keeps its last place, so its readout remains while the
    // pointer is elsewhere.
    if (crossHair_ && axisRect()->rect().contains(position.toPoint())) {
        crossHair_->MoveTo(xAxis->pixelToCoord(position.x()), yAxis->pixelToCoord(position.y()));
        cursorLayer_->replot();
        emit cursorsMoved();
    }
    if (const CChartDragLineCursor* ruler = RulerNear(position)) {
        setCursor(RulerPointerShape(*ruler));
    } else {
        unsetCursor();
    }
    // The base class still needs the move, for instance to stretch the zoom rectangle.
    QCustomPlot::mouseMoveEvent(event);
}

void CStudyChart::mouseReleaseEvent(QMouseEvent* event) {
    // Only the button that began the action ends it; releasing another one during a drag leaves
    // the ruler held.
    if (draggedRuler_ != nullptr && event->button() == Qt::LeftButton) {
        draggedRuler_ = nullptr;
        event->accept();
        return;
    }
    if (panning_.active() && event->button() == Qt::RightButton) {
        panning_.End();
        event->accept();
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
}

void CStudyChart::mouseDoubleClickEvent(QMouseEvent* event) {
    // restore_ is optional; without it a double click gets just the base class's handling.
    if (event->button() == Qt::LeftButton && restore_) {
        restore_();
    }
    QCustomPlot::mouseDoubleClickEvent(event);
}

// The suffix picks the format regardless of case, so "plot.SVG" is an SVG file; a name with any
// other suffix, or none, is written as PNG. The picture takes the chart's present size on screen.
bool SaveChartPicture(QCustomPlot* chart, const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const int width = chart->width();
    const int height = chart->height();
    if (suffix == QLatin1String("pdf")) {
        return chart->savePdf(path, width, height);
    }
    if (suffix == QLatin1String("svg")) {
        // Drawn into memory, then written as a whole: the generator tells no write error.
        QBuffer buffer;
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(width, height));
        // Matches the size above, so one drawing unit equals one pixel of the chart.
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setTitle(chart->windowTitle());
        QCPPainter painter;
        if (!painter.begin(&svg)) {
            return false;
        }
        chart->toPainter(&painter, width, height);
        // Ending the painter completes the SVG document in the buffer, so this has to come before
        // the data is read.
        painter.end();
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and puts it in place on commit. If opening, writing
        // or committing fails, a file already at the path keeps its content and the result is
        // false.
        return file.open(QIODevice::WriteOnly) && file.write(buffer.data()) == buffer.size() &&
               file.commit();
    }
    return chart->savePng(path, width, height);
}

}  // namespace velmora
