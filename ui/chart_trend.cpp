// The chart's trend view: the velocity of each axis over the local time, the zone
// boundaries as bands behind it, the alarms as marks, and the range the user moves.
#include <algorithm>
#include <cmath>

#include "app/trend_plot.h"
#include "ui/chart_ctrl.h"
#include "ui/zone_colours.h"

namespace velmora {
namespace {

// The time labels follow the span shown: seconds within an hour, the date beyond a day.
QString ClockFormat(double spanSeconds) {
    if (spanSeconds <= 2 * 3600) {
        return QStringLiteral("HH:mm:ss");
    }
    if (spanSeconds <= 2 * 86400) {
        return QStringLiteral("HH:mm");
    }
    return QStringLiteral("MM-dd\nHH:mm");
}

}  // namespace

void CChartCtrl::SetTrendRangeHandler(std::function<void(double, double, bool)> handler) {
    onTrendRange_ = std::move(handler);
}

QString CChartCtrl::trendNote() const {
    return trendNote_ != nullptr ? trendNote_->text() : QString();
}

void CChartCtrl::RemoveTrendItems() {
    for (QCPAbstractItem* item : trendItems_) {
        removeItem(item);
    }
    trendItems_.clear();
    trendBands_.clear();
    trendAlarmMarks_ = 0;
    trendNote_ = nullptr;
}

// A move of the time axis in the trend view that the chart did not make itself is the
// user's: a zoom or a pan. The labels follow the span in any case.
void CChartCtrl::FollowTrendRange(const QCPRange& range) {
    if (view_ != ChartViewKind::Trend) {
        return;
    }
    clockTicker_->setDateTimeFormat(ClockFormat(range.size()));
    if (!settingTrendRange_ && onTrendRange_) {
        onTrendRange_(range.lower, range.upper, false);
    }
}

// Zone A from 0 up to the A/B boundary and so on; D from C/D up, each with its letter at
// the right edge, so the zone never rests on colour alone.
void CChartCtrl::AddZoneBands(const SeverityProfile& profile) {
    const double edges[5] = {0, profile.boundaryAB, profile.boundaryBC, profile.boundaryCD, 1e9};
    for (int zone = 0; zone < 4; ++zone) {
        auto* band = new QCPItemRect(this);
        band->setLayer(bandLayer_);
        band->setClipToAxisRect(true);
        band->setSelectable(false);
        for (QCPItemPosition* corner : {band->topLeft, band->bottomRight}) {
            corner->setTypeX(QCPItemPosition::ptAxisRectRatio);
            corner->setTypeY(QCPItemPosition::ptPlotCoords);
        }
        band->topLeft->setCoords(0, edges[zone + 1]);
        band->bottomRight->setCoords(1, edges[zone]);
        band->setPen(Qt::NoPen);
        band->setBrush(ZoneBandColour(static_cast<Zone>(zone)));
        trendBands_.push_back(band);
        trendItems_.push_back(band);

        auto* letter = new QCPItemText(this);
        letter->setLayer(bandLayer_);
        letter->setClipToAxisRect(true);
        letter->setSelectable(false);
        letter->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
        letter->position->setTypeY(QCPItemPosition::ptPlotCoords);
        // D has no upper edge: its letter sits just above C/D.
        const double low = edges[zone];
        const double middle = zone == 3 ? low : (low + edges[zone + 1]) / 2;
        letter->position->setCoords(0.995, middle);
        letter->setPositionAlignment(Qt::AlignRight |
                                     (zone == 3 ? Qt::AlignBottom : Qt::AlignVCenter));
        letter->setText(QString(QLatin1Char(ZoneLetter(static_cast<Zone>(zone)))));
        QFont font = xAxis->labelFont();
        font.setBold(true);
        letter->setFont(font);
        letter->setColor(ZoneTextOnBand(static_cast<Zone>(zone)));
        trendItems_.push_back(letter);
    }
}

// Each alarm: a line where it was raised and a bar along the top of the plot for as long
// as it held, in the colour of its level, labelled with the axis and the level.
void CChartCtrl::AddAlarmMarks(const TrendPlot& plot) {
    for (const TrendPlotAlarm& alarm : plot.alarms) {
        const QColor colour = AlarmColour(alarm.danger ? AlarmLevel::Danger : AlarmLevel::Alert);
        auto* line = new QCPItemStraightLine(this);
        line->setSelectable(false);
        line->point1->setCoords(alarm.raisedS, 0);
        line->point2->setCoords(alarm.raisedS, 1);
        line->setPen(QPen(colour, 1.5, Qt::DashLine));
        trendItems_.push_back(line);

        auto* held = new QCPItemRect(this);
        held->setSelectable(false);
        held->setClipToAxisRect(true);
        for (QCPItemPosition* corner : {held->topLeft, held->bottomRight}) {
            corner->setTypeX(QCPItemPosition::ptPlotCoords);
            corner->setTypeY(QCPItemPosition::ptAxisRectRatio);
        }
        const double end = std::isnan(alarm.clearedS) ? plot.toS : alarm.clearedS;
        held->topLeft->setCoords(alarm.raisedS, 0);
        held->bottomRight->setCoords(std::max(end, alarm.raisedS), alarm.danger ? 0.025 : 0.05);
        held->setPen(Qt::NoPen);
        held->setBrush(colour);
        trendItems_.push_back(held);

        auto* label = new QCPItemText(this);
        label->setSelectable(false);
        label->setClipToAxisRect(true);
        label->position->setTypeX(QCPItemPosition::ptPlotCoords);
        label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label->position->setCoords(alarm.raisedS, 0.06);
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setPadding(QMargins(3, 0, 0, 0));
        label->setText(QStringLiteral("%1 %2")
                           .arg(QLatin1Char("XYZ"[std::clamp(alarm.axis, 0, 2)]))
                           .arg(alarm.danger ? QStringLiteral("danger") : QStringLiteral("alert")));
        label->setColor(alarm.danger ? AlarmColour(AlarmLevel::Danger) : QColor(0x7A, 0x4A, 0x00));
        trendItems_.push_back(label);
        ++trendAlarmMarks_;
    }
}

void CChartCtrl::DrawTrend(const TrendPlot& plot) {
    SuspendRefresh();
    RemoveTrendItems();
    const bool keepSeries = HoldsShownSeries();
    if (keepSeries) {
        pointLabelListener_.Forget();
    } else {
        RemoveAllSeries();
    }
    double highest = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (!flags_.showAxis[axis]) {
            continue;
        }
        const std::vector<double>& keys = plot.keys[axis];
        const std::vector<double>& values = plot.values[axis];
        QVector<QCPGraphData> points(static_cast<int>(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i) {
            points[static_cast<int>(i)] = QCPGraphData(keys[i], values[i]);
            if (std::isfinite(values[i]) && keys[i] >= plot.fromS && keys[i] <= plot.toS) {
                highest = std::max(highest, values[i]);
            }
        }
        QCPGraph* series = keepSeries ? HeldSeries(axis) : NewSeries(axis);
        series->data()->set(points, true);
    }
    AddZoneBands(plot.profile);
    AddAlarmMarks(plot);
    if (!plot.note.isEmpty()) {
        trendNote_ = new QCPItemText(this);
        trendNote_->setSelectable(false);
        trendNote_->position->setType(QCPItemPosition::ptAxisRectRatio);
        trendNote_->position->setCoords(0.5, 0.5);
        trendNote_->setText(plot.note);
        trendNote_->setFont(xAxis->labelFont());
        trendNote_->setColor(QColor(0x4E, 0x63, 0x78));
        trendNote_->setBrush(QColor(255, 255, 255, 220));
        trendNote_->setPadding(QMargins(8, 4, 8, 4));
        trendItems_.push_back(trendNote_);
    }
    settingTrendRange_ = true;
    xAxis->setRange(plot.fromS, std::max(plot.toS, plot.fromS + 1));
    // Every zone in sight and the highest value with room above it, unless the user chose
    // the values shown (a zoom).
    if (!plot.keepValueRange) {
        yAxis->setRange(0, std::max(highest, plot.profile.boundaryCD * 1.25) * 1.05);
    }
    settingTrendRange_ = false;
    PlaceRulersInSight();
    Refresh();
    ResumeRefresh();
}

}  // namespace velmora
