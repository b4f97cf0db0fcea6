#include "recording_analysis.h"

#include <algorithm>
#include <cmath>

#include "analysis/axis_condition.h"
#include "analysis/band.h"

namespace velmora {
namespace {

// The spectrogram's segments are cut (halved) until the longest run holds this many.
constexpr std::size_t kFewestSpectrogramSegments = 32;
constexpr std::size_t kShortestSpectrogramSegment = 64;

// How near the rate by time stamps must come to the measured output rate to take the latter.
constexpr double kRateAgreement = 0.05;
// The rows per second by the stamps leave out this share (1/10) of a run at either end.
constexpr std::size_t kRateEdgeShare = 10;

// mm/s per (unit x s): the velocity spectrum of g comes in g*s, of m/s^2 in m/s.
double MillimetresPerSecondPer(bool unitIsG) {
    return unitIsG ? kStandardGravity * 1000.0 : 1000.0;
}

std::vector<RowRange> RunsOf(const Recording& recording) {
    std::vector<RowRange> runs;
    std::size_t begin = 0;
    for (const std::size_t gap : recording.gapRows) {
        if (gap > begin && gap <= recording.Rows()) {
            runs.push_back({begin, gap});
            begin = gap;
        }
    }
    if (recording.Rows() > begin) {
        runs.push_back({begin, recording.Rows()});
    }
    return runs;
}

}  // namespace

double SampleRateOf(const Recording& recording) {
    if (recording.fromTrafficLog) {
        return recording.assumedRateHz;
    }
    // The stamps are the PC's times of arrival: rows that waited in the port while the
    // recording started arrive together, and a busy PC bunches them. The rows per second
    // are taken over the middle of the longest run, and the output rate the tool measured
    // (the sensor's own rate in Auto-output) is preferred when the two agree.
    const std::vector<RowRange> runs = RunsOf(recording);
    double byStamps = recording.RowRateHz();
    if (!runs.empty()) {
        const RowRange longest = *std::max_element(
            runs.begin(), runs.end(),
            [](const RowRange& a, const RowRange& b) { return a.size() < b.size(); });
        const std::size_t edge = longest.size() / kRateEdgeShare;
        const std::size_t first = longest.begin + edge;
        const std::size_t last = longest.end - 1 - edge;
        const double span = recording.seconds[last] - recording.seconds[first];
        if (last > first && span > 0) {
            byStamps = static_cast<double>(last - first) / span;
        }
    }
    const double measured = recording.MedianOutputRateHz();
    if (measured > 0 && std::fabs(byStamps - measured) <= kRateAgreement * measured) {
        return measured;
    }
    return byStamps;
}

SegmentOptions SegmentsOf(const SpectrumSettings& settings) {
    SegmentOptions options;
    options.length = std::max<std::size_t>(settings.segmentLength, 1);
    const double share = std::clamp(settings.overlapShare, 0.0, 0.99);
    options.overlap = static_cast<std::size_t>(std::floor(share * options.length + 0.5));
    options.window = settings.window;
    options.detrend = Detrend::Constant;
    return options;
}

std::optional<FrequencyBand> SeverityBandAt(double rateHz) {
    if (!(rateHz >= kMinimumSeverityRate)) {
        return std::nullopt;
    }
    return FrequencyBand{kSeverityBandLow, std::min(kSeverityBandHigh, rateHz / 2)};
}

std::vector<double> AmplitudesAs(const Spectrum& acceleration, SpectrumQuantity quantity,
                                 bool unitIsG) {
    if (quantity == SpectrumQuantity::Acceleration || acceleration.empty()) {
        return acceleration.Values(Scaling::Amplitude);
    }
    const auto band = SeverityBandAt(acceleration.rate());
    if (!band) {
        return std::vector<double>(acceleration.size(), 0.0);
    }
    const int times = quantity == SpectrumQuantity::Velocity ? 1 : 2;
    std::vector<double> values =
        Integrate(acceleration, band->low, band->high, times).Values(Scaling::Amplitude);
    // g*s -> mm/s; g*s^2 -> um (the same factor times 1000).
    const double scale =
        MillimetresPerSecondPer(unitIsG) * (quantity == SpectrumQuantity::Velocity ? 1 : 1000);
    for (double& value : values) {
        value *= scale;
    }
    return values;
}

RecordingAnalysis::RecordingAnalysis(std::shared_ptr<const Recording> recording)
    : recording_(std::move(recording)) {
    const Recording& r = *recording_;
    rateHz_ = SampleRateOf(r);
    unitIsG_ = r.units.empty() ? true : r.units.front().unitIsG;
    for (const UnitRun& run : r.units) {
        mixedUnits_ = mixedUnits_ || run.unitIsG != unitIsG_;
    }
    if (mixedUnits_) {
        // Rows in the other unit are brought into the first row's.
        for (int axis = 0; axis < 3; ++axis) {
            const auto& column = r.values[kAccX + axis];
            converted_[axis].assign(column.begin(), column.end());
        }
        for (std::size_t i = 0; i < r.units.size(); ++i) {
            if (r.units[i].unitIsG == unitIsG_) {
                continue;
            }
            const std::size_t end = i + 1 < r.units.size() ? r.units[i + 1].firstRow : r.Rows();
            const double factor = unitIsG_ ? 1.0 / kStandardGravity : kStandardGravity;
            for (auto& values : converted_) {
                for (std::size_t row = r.units[i].firstRow; row < end && row < values.size();
                     ++row) {
                    values[row] *= factor;
                }
            }
        }
    }
    runs_ = RunsOf(r);
}

double RecordingAnalysis::DurationSeconds() const {
    return recording_->seconds.empty() ? 0 : recording_->seconds.back();
}

const double* RecordingAnalysis::Acceleration(int axis) const {
    return mixedUnits_ ? converted_[axis].data() : recording_->values[kAccX + axis].data();
}

RowRange RecordingAnalysis::RowsBetween(double fromSeconds, double toSeconds) const {
    const auto& seconds = recording_->seconds;
    const auto first = std::lower_bound(seconds.begin(), seconds.end(), fromSeconds);
    const auto last = std::upper_bound(first, seconds.end(), toSeconds);
    return {static_cast<std::size_t>(first - seconds.begin()),
            static_cast<std::size_t>(last - seconds.begin())};
}

// Welch's average over the runs between gaps: a segment never spans a gap. Runs shorter
// than a segment are left out.
Spectrum RecordingAnalysis::StretchSpectrum(const double* signal, RowRange rows,
                                            const SegmentOptions& fitted) const {
    std::vector<double> power;
    Spectrum shape;
    std::size_t segments = 0;
    for (const RowRange& run : runs_) {
        const std::size_t begin = std::max(run.begin, rows.begin);
        const std::size_t end = std::min(run.end, rows.end);
        const std::size_t count = end > begin ? end - begin : 0;
        const std::size_t n = SegmentCount(fitted, count);
        if (n == 0) {
            continue;
        }
        const Spectrum part = Welch(signal + begin, count, rateHz_, fitted);
        if (part.empty()) {
            continue;
        }
        if (power.empty()) {
            power.assign(part.size(), 0.0);
            shape = part;
        }
        for (std::size_t k = 0; k < power.size(); ++k) {
            power[k] += part.Power(k) * static_cast<double>(n);
        }
        segments += n;
    }
    if (segments == 0) {
        return {};
    }
    for (double& value : power) {
        value /= static_cast<double>(segments);
    }
    return shape.WithPower(std::move(power));
}

StretchFigures RecordingAnalysis::Analyze(double fromSeconds, double toSeconds,
                                          const SpectrumSettings& settings,
                                          const SeverityProfile& profile) const {
    StretchFigures figures;
    figures.fromSeconds = fromSeconds;
    figures.toSeconds = toSeconds;
    figures.rows = RowsBetween(fromSeconds, toSeconds);
    figures.rateHz = rateHz_;
    figures.unitIsG = unitIsG_;
    figures.profile = profile;
    const RowRange rows = figures.rows;

    // The segment is cut to the longest run of the stretch.
    std::size_t longest = 0;
    for (const RowRange& run : runs_) {
        const std::size_t begin = std::max(run.begin, rows.begin);
        const std::size_t end = std::min(run.end, rows.end);
        longest = std::max(longest, end > begin ? end - begin : 0);
    }
    // A segment cut to the longest run keeps its share of overlap.
    SpectrumSettings fitted = settings;
    fitted.segmentLength = std::min(settings.segmentLength, std::max<std::size_t>(longest, 1));
    figures.segments = FitSegments(SegmentsOf(fitted), longest);
    for (const RowRange& run : runs_) {
        const std::size_t begin = std::max(run.begin, rows.begin);
        const std::size_t end = std::min(run.end, rows.end);
        if (rateHz_ > 0 && end > begin && SegmentCount(figures.segments, end - begin) > 0) {
            figures.spectrumRows += end - begin;
        }
    }
    const auto band = SeverityBandAt(rateHz_);
    if (band) {
        figures.bandLowHz = band->low;
        figures.bandHighHz = band->high;
    }

    std::vector<double> vibration(rows.size());
    for (int axis = 0; axis < 3; ++axis) {
        AxisFigures& out = figures.axes[axis];
        const double* signal = Acceleration(axis);
        double sum = 0;
        for (std::size_t row = rows.begin; row < rows.end; ++row) {
            sum += signal[row];
        }
        const double mean = rows.empty() ? 0 : sum / static_cast<double>(rows.size());
        for (std::size_t i = 0; i < vibration.size(); ++i) {
            vibration[i] = signal[rows.begin + i] - mean;
        }
        out.statistics = MeasureTimeStatistics(vibration.data(), vibration.size());
        out.statistics.mean = mean;

        out.spectrum = StretchSpectrum(signal, rows, figures.segments);
        out.peaks = FindPeaks(out.spectrum, kPeaksPerAxis);
        if (band && !out.spectrum.empty()) {
            const Spectrum velocity = Integrate(out.spectrum, band->low, band->high, 1);
            out.velocityRmsMmPerS =
                BandRms(velocity, band->low, band->high) * MillimetresPerSecondPer(unitIsG_);
            out.zone = ZoneOf(profile, *out.velocityRmsMmPerS);
        }
    }
    return figures;
}

std::vector<SpectrogramRun> RecordingAnalysis::SpectrogramOf(int axis,
                                                             const SpectrumSettings& settings,
                                                             std::size_t columns) const {
    std::vector<SpectrogramRun> maps;
    std::size_t longest = 0;
    for (const RowRange& run : runs_) {
        longest = std::max(longest, run.size());
    }
    // A short recording gets shorter segments, so that it still shows a course in time.
    std::size_t length = kShortestSpectrogramSegment;
    while (length * 2 * kFewestSpectrogramSegments <= longest) {
        length *= 2;
    }
    SpectrumSettings fitted = settings;
    fitted.segmentLength = std::min(settings.segmentLength, length);
    const SegmentOptions options = SegmentsOf(fitted);
    std::size_t total = 0;
    for (const RowRange& run : runs_) {
        total += run.size() >= options.length ? run.size() : 0;
    }
    if (total == 0) {
        return maps;
    }
    const double* signal = Acceleration(axis);
    const std::size_t bins = options.length / 2 + 1;
    for (const RowRange& run : runs_) {
        if (run.size() < options.length) {
            continue;
        }
        // This run's share of the columns, at least one segment.
        const std::size_t share =
            std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(columns) *
                                                              static_cast<double>(run.size()) /
                                                              static_cast<double>(total)));
        SpectrogramRun map;
        map.startSeconds = recording_->seconds[run.begin];
        map.map = MakeSpectrogram(signal + run.begin, run.size(), rateHz_, options,
                                  Scaling::Amplitude, share * bins);
        if (map.map.segments > 0) {
            maps.push_back(std::move(map));
        }
    }
    return maps;
}

}  // namespace velmora
