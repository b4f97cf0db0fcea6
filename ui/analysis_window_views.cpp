// The analysis window's views: the figures of the stretch, the charts, the tables and the
// readouts.
#include <QLabel>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

#include "app/profile_names.h"
#include "record/plot_trace.h"
#include "ui/analysis_window.h"
#include "ui/analysis_window_parts.h"
#include "ui/spectrogram_chart.h"
#include "ui/study_chart.h"

namespace velmora {
namespace {

using analysis_window::Figure;
using analysis_window::kAxisNames;

// The spectrogram is drawn with at most about this many segments.
constexpr std::size_t kSpectrogramColumns = 2000;

// Makes a cell that can be selected but not edited. The caller passes it to setItem, where the
// table takes ownership and deletes the item it replaces.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignRight) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

// Computes figures_ from the current stretch, settings and profile, then renews the label, the
// spectrum and the tables. The time chart is left to SetStretch, so a change of settings keeps its
// zoom.
void CAnalysisWindow::Analyze() {
    figures_ = analysis_.Analyze(from_, to_, settings_, profile_);
    stretchLabel_->setText(tr("Stretch %1 s to %2 s: %3 rows")
                               .arg(Figure(from_, 3), Figure(to_, 3))
                               .arg(figures_.rows.size()));
    DrawSpectrum();
    FillTables();
}

// The time chart shows the stretch; zooming and panning show less or more of the rows.
void CAnalysisWindow::DrawTime() {
    // An empty stretch still needs a range with some width: 4 to 4 s is shown as 4 to 4.001 s.
    const double span = to_ > from_ ? to_ - from_ : 1e-3;
    double low = 0;
    double high = 0;
    bool first = true;
    for (int axis = 0; axis < 3; ++axis) {
        const double* values = analysis_.Acceleration(axis);
        for (std::size_t row = figures_.rows.begin; row < figures_.rows.end; ++row) {
            // Values that are not finite are skipped, as a NaN would spoil the minimum and
            // maximum. The first finite value sets both limits, so 0 is not included by accident.
            // Hidden axes count too, which keeps the scale steady when a series is switched.
            if (std::isfinite(values[row])) {
                low = first ? values[row] : std::min(low, values[row]);
                high = first ? values[row] : std::max(high, values[row]);
                first = false;
            }
        }
    }
    // Leaves 5 percent above and below: -2 to 2 is shown as -2.2 to 2.2. A constant 1 gets 0.5 to
    // 1.5, and without finite values the range is -0.5 to 0.5.
    const double room = high > low ? (high - low) * 0.05 : 0.5;
    timeChart_->yAxis->setRange(low - room, high + room);
    timeChart_->xAxis->setRange(from_, from_ + span);  // draws the traces
    // Needed although the line above usually draws already: an axis emits rangeChanged only when
    // its range really changes, and new rows can come with the same range.
    DrawTimeTraces();
}

// Makes the traces for the visible time range only, so zooming in brings out more detail. The flag
// makes a nested call return at once.
void CAnalysisWindow::DrawTimeTraces() {
    if (drawingTraces_) {
        return;
    }
    drawingTraces_ = true;
    const QCPRange keys = timeChart_->xAxis->range();
    // One column for each pixel of the plot's width, and at least one, since the width can be 0
    // before the window is laid out.
    const auto columns = static_cast<std::size_t>(std::max(1, timeChart_->axisRect()->width()));
    for (int axis = 0; axis < 3; ++axis) {
        const PlotTrace trace = MakePlotTrace(analysis_.Seconds(), analysis_.Acceleration(axis),
                                              analysis_.Runs(), keys.lower, keys.upper, columns);
        QVector<QCPGraphData> points(static_cast<int>(trace.keys.size()));
        for (int i = 0; i < points.size(); ++i) {
            points[i] = QCPGraphData(trace.keys[i], trace.values[i]);
        }
        // True states that the points are already sorted by time; the graph then skips sorting and
        // relies on ascending keys.
        timeChart_->graph(axis)->data()->set(points, true);
    }
    timeChart_->replot(QCustomPlot::rpQueuedReplot);
    drawingTraces_ = false;
}

// Draws the amplitudes held in figures_ in the chosen quantity and sets both ranges anew, which
// also undoes a zoom.
void CAnalysisWindow::DrawSpectrum() {
    if (spectrumChart_ == nullptr) {
        return;
    }
    double top = 0;
    double smallest = 0;
    // Starts at 1 so that the frequency axis keeps a valid width when no axis has a spectrum.
    double lastFrequency = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const Spectrum& spectrum = figures_.axes[axis].spectrum;
        const std::vector<double> values = AmplitudesAs(spectrum, quantity_, figures_.unitIsG);
        QVector<QCPGraphData> points(static_cast<int>(values.size()));
        for (int k = 0; k < points.size(); ++k) {
            double value = values[static_cast<std::size_t>(k)];
            // Written as a negation so that NaN is caught along with zero and negative values.
            if (logarithmic_ && !(value > 0)) {
                value = std::nan("");  // nothing to draw on a logarithmic axis
            }
            points[k] = QCPGraphData(spectrum.Frequency(static_cast<std::size_t>(k)), value);
            if (std::isfinite(value)) {
                top = std::max(top, value);
                // Keeps the lowest positive value of the three axes, with 0 meaning none yet: the
                // values 0, 3, 0.5 lead to 0, 3, 0.5.
                smallest = smallest > 0 && value > 0 ? std::min(smallest, value)
                                                     : (value > 0 ? value : smallest);
            }
        }
        if (!spectrum.empty()) {
            lastFrequency = std::max(lastFrequency, spectrum.Frequency(spectrum.size() - 1));
        }
        spectrumChart_->graph(axis)->data()->set(points, true);
    }
    QCPAxis* values = spectrumChart_->yAxis;
    if (logarithmic_) {
        values->setScaleType(QCPAxis::stLogarithmic);
        values->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
        const double upper = top > 0 ? top * 2 : 1;
        // The lower limit must be above zero on a logarithmic axis. A top of 4 gives an upper
        // limit of 8 and a lower one of at least 8e-7, so tiny values cannot stretch the scale
        // further.
        values->setRange(std::max(smallest, upper * 1e-7), upper);
    } else {
        values->setScaleType(QCPAxis::stLinear);
        values->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        values->setRange(0, top > 0 ? top * 1.08 : 1);
    }
    const QString quantities[3] = {tr("Acceleration"), tr("Velocity"), tr("Displacement")};
    values->setLabel(
        QStringLiteral("%1 (%2)").arg(quantities[static_cast<int>(quantity_)], QuantityUnit()));
    spectrumChart_->xAxis->setRange(0, lastFrequency);
    spectrumChart_->replot(QCustomPlot::rpQueuedReplot);
    // The readout contains the unit of the quantity, so it must follow a change even if no cursor
    // moved.
    RenewReadouts();
}

// Uses the whole recording and not the stretch, so SetStretch does not call it; only a new axis or
// new spectrum settings require it.
void CAnalysisWindow::DrawSpectrogram() {
    spectrogram_->SetMaps(analysis_.SpectrogramOf(spectrogramAxis_, settings_, kSpectrogramColumns),
                          analysis_.DurationSeconds(), UnitText());
}

// Fills both tables from figures_. The labels and the texts below are parallel arrays, so a new
// figure needs the same place in both and one more row in BuildTables.
void CAnalysisWindow::FillTables() {
    const QString unit = UnitText();
    const QString rows[7] = {tr("RMS (%1)").arg(unit),
                             tr("Peak (%1)").arg(unit),
                             tr("Peak-to-peak (%1)").arg(unit),
                             tr("Crest factor"),
                             tr("Kurtosis"),
                             figures_.bandHighHz > 0 ? tr("Velocity RMS %1-%2 Hz (mm/s)")
                                                           .arg(Figure(figures_.bandLowHz, 0),
                                                                Figure(figures_.bandHighHz, 0))
                                                     : tr("Velocity RMS (mm/s)"),
                             tr("Zone (%1)").arg(ProfileDisplayName(figures_.profile))};
    statistics_->setVerticalHeaderLabels(QStringList(std::begin(rows), std::end(rows)));
    for (int axis = 0; axis < 3; ++axis) {
        const AxisFigures& a = figures_.axes[axis];
        const TimeStatistics& s = a.statistics;
        // The velocity and the zone are optional; a missing one shows "-", as Figure does for
        // numbers that are not finite.
        const QString texts[7] = {
            Figure(s.rms, 6),
            Figure(s.peak, 6),
            Figure(s.peakToPeak, 6),
            Figure(s.crestFactor, 3),
            Figure(s.kurtosis, 3),
            a.velocityRmsMmPerS ? Figure(*a.velocityRmsMmPerS, 4) : QStringLiteral("-"),
            a.zone ? QString(QLatin1Char(ZoneLetter(*a.zone))) : QStringLiteral("-")};
        for (int row = 0; row < 7; ++row) {
            statistics_->setItem(row, axis, Cell(texts[row]));
        }
    }
    // The ten highest of all three axes.
    struct Entry {
        int axis;
        SpectralPeak peak;
    };
    std::vector<Entry> entries;
    for (int axis = 0; axis < 3; ++axis) {
        for (const SpectralPeak& peak : figures_.axes[axis].peaks) {
            entries.push_back({axis, peak});
        }
    }
    // Stable, so equal amplitudes stay in the order X, Y, Z. With X 5 and 1, Y 3 and Z 5 the table
    // lists X 5, Z 5, Y 3, X 1.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.peak.amplitude > b.peak.amplitude;
    });
    // The limit applies to the merged list, so an axis with low peaks may not appear at all. Fewer
    // peaks give a shorter table.
    entries.resize(std::min(entries.size(), kPeaksPerAxis));
    peaks_->setRowCount(static_cast<int>(entries.size()));
    for (int i = 0; i < peaks_->rowCount(); ++i) {
        const Entry& entry = entries[static_cast<std::size_t>(i)];
        peaks_->setItem(i, 0, Cell(QLatin1String(kAxisNames[entry.axis]), Qt::AlignCenter));
        peaks_->setItem(i, 1, Cell(Figure(entry.peak.frequency, 3)));
        peaks_->setItem(i, 2, Cell(Figure(entry.peak.amplitude, 6)));
    }
}

void CAnalysisWindow::RenewReadouts() {
    // The charts are connected before the constructor creates the readout labels, so a signal that
    // early finds none and is ignored.
    if (timeReadout_ == nullptr) {
        return;
    }
    timeReadout_->setText(timeChart_->ReadoutText(QStringLiteral("s"), UnitText()));
    spectrumReadout_->setText(spectrumChart_->ReadoutText(QStringLiteral("Hz"), QuantityUnit()));
}

}  // namespace velmora
