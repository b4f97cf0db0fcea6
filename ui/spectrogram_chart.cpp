/*
 * Draws spectrogram runs as colour maps that share one pair of axes and one colour scale. SetMaps
 * replaces the whole content: a first pass over the runs finds the largest amplitude and the
 * highest frequency, and a second builds one map per run against those common limits. The same
 * colour therefore means the same amplitude in all runs.
 */
#include "spectrogram_chart.h"

#include <algorithm>

namespace velmora {
namespace {

// The colours span this many decades below the largest amplitude.
constexpr double kDecades = 4;

}  // namespace

CSpectrogramChart::CSpectrogramChart(QWidget* parent)
    : QCustomPlot(parent), scale_(new QCPColorScale(this)) {
    setAutoAddPlottableToLegend(false);
    // The default axis rect sits in cell (0, 0), so this puts the scale to its right.
    plotLayout()->addElement(0, 1, scale_);
    scale_->setType(QCPAxis::atRight);
    scale_->setDataScaleType(QCPAxis::stLogarithmic);
    scale_->axis()->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    scale_->setGradient(QCPColorGradient(QCPColorGradient::gpJet));
    // Shared top and bottom margins keep the colour bar exactly as tall as the plot beside it.
    auto* group = new QCPMarginGroup(this);
    axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, group);
    scale_->setMarginGroup(QCP::msBottom | QCP::msTop, group);
    xAxis->setLabel(QStringLiteral("s"));
    yAxis->setLabel(QStringLiteral("Hz"));
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
}

void CSpectrogramChart::SetMaps(const std::vector<SpectrogramRun>& runs, double durationSeconds,
                                const QString& valueUnit) {
    for (QCPColorMap* map : maps_) {
        // Also deletes the map, so the pointers in maps_ are dropped right after.
        removePlottable(map);
    }
    maps_.clear();
    double largest = 0;
    // Starts at 1 so that the frequency axis keeps some height even without runs.
    double top = 1;
    for (const SpectrogramRun& run : runs) {
        const Spectrogram& s = run.map;
        if (!s.values.empty()) {
            largest = std::max(largest, *std::max_element(s.values.begin(), s.values.end()));
        }
        top = std::max(top, static_cast<double>(s.bins - 1) * s.binWidth);
    }
    // A logarithmic scale has no place for zero, so a positive lower limit is needed: a largest
    // value of 2 gives 0.0002. Without any amplitude above zero a tiny fixed limit stands in.
    const double floor = largest > 0 ? largest * std::pow(10.0, -kDecades) : 1e-12;
    for (const SpectrogramRun& run : runs) {
        const Spectrogram& s = run.map;
        auto* map = new QCPColorMap(xAxis, yAxis);
        map->setColorScale(scale_);
        map->setInterpolate(false);
        map->setTightBoundary(false);
        // The range names the centres of the first and last cells, which is why one step fewer
        // than the segments is added. A run starting at 10 s with a first time of 0.5, a step of
        // 0.25 and 5 segments spans 10.5 to 11.5.
        const double firstKey = run.startSeconds + s.firstTime;
        const double lastKey = firstKey + static_cast<double>(s.segments - 1) * s.timeStep;
        map->data()->setSize(static_cast<int>(s.segments), static_cast<int>(s.bins));
        map->data()->setRange(QCPRange(firstKey, lastKey),
                              QCPRange(0, static_cast<double>(s.bins - 1) * s.binWidth));
        for (std::size_t segment = 0; segment < s.segments; ++segment) {
            for (std::size_t bin = 0; bin < s.bins; ++bin) {
                // Values under the floor are raised to it, so silence takes the lowest colour
                // instead of a logarithm of zero.
                map->data()->setCell(static_cast<int>(segment), static_cast<int>(bin),
                                     std::max(s.At(segment, bin), floor));
            }
        }
        maps_.push_back(map);
    }
    // The maps are tied to the scale, so setting its range recolours them all.
    scale_->setDataRange(QCPRange(floor, largest > 0 ? largest : 1));
    scale_->axis()->setLabel(valueUnit);
    // The axis covers the whole recording, not just the runs, and never less than a millisecond,
    // so an empty recording still has a valid range.
    xAxis->setRange(0, std::max(durationSeconds, 1e-3));
    yAxis->setRange(0, top);
    replot(rpQueuedReplot);
}

}  // namespace velmora
