#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/peaks.h"
#include "analysis/severity.h"
#include "analysis/spectrogram.h"
#include "analysis/spectrum.h"
#include "analysis/time_statistics.h"
#include "analysis/welch.h"
#include "record/recording.h"

namespace velmora {

// Rows [begin, end) of a recording.
struct RowRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - begin; }
    bool empty() const { return end <= begin; }
};

// How the spectrum of a stretch is taken.
struct SpectrumSettings {
    WindowFunction window = WindowFunction::Hann;
    std::size_t segmentLength = 1024;  // samples per Welch segment
    double overlapShare = 0.5;         // of a segment, 0 to below 1
};

// What a spectrum shows: the acceleration as recorded, or integrated once or twice.
enum class SpectrumQuantity { Acceleration, Velocity, Displacement };

// The ten highest peaks are kept per axis.
inline constexpr std::size_t kPeaksPerAxis = 10;

struct AxisFigures {
    // Of the acceleration with the stretch's mean taken off (gravity, offset): the
    // vibration alone. `statistics.mean` is the mean that was taken off.
    TimeStatistics statistics;
    // The RMS velocity in the severity band, mm/s, and its zone; none below 50 rows/s.
    std::optional<double> velocityRmsMmPerS;
    std::optional<Zone> zone;
    // The highest peaks of the acceleration spectrum, highest first.
    std::vector<SpectralPeak> peaks;
    // The acceleration spectrum (amplitude in the recording's unit via Value()).
    Spectrum spectrum;
};

// Everything shown about one stretch of a recording; the window and `velmora-cli analyze`
// both take their numbers from here.
struct StretchFigures {
    double fromSeconds = 0;
    double toSeconds = 0;
    RowRange rows;
    // Rows that went into the spectrum: the stretches between gaps holding a whole segment.
    std::size_t spectrumRows = 0;
    double rateHz = 0;
    bool unitIsG = true;
    SegmentOptions segments;  // as used, cut to the longest stretch between gaps
    SeverityProfile profile;
    double bandLowHz = 0;  // the severity band; both 0 when the rate is too low for it
    double bandHighHz = 0;
    std::array<AxisFigures, 3> axes;
};

// One stretch of a spectrogram: the segments of one run of rows between gaps.
struct SpectrogramRun {
    double startSeconds = 0;  // the run's first row on the time axis
    Spectrogram map;          // amplitude in the recording's unit; times from startSeconds
};

// A recording prepared for study: the accelerations of the three axes in one unit, the
// stretches between gaps and the rate the rows came at.
class RecordingAnalysis {
  public:
    explicit RecordingAnalysis(std::shared_ptr<const Recording> recording);

    const Recording& recording() const { return *recording_; }
    std::size_t Rows() const { return recording_->Rows(); }
    const double* Seconds() const { return recording_->seconds.data(); }
    // The time of the last row (0 for none).
    double DurationSeconds() const;
    // The rate the rows were sampled at (SampleRateOf).
    double RateHz() const { return rateHz_; }
    // The unit of the first row. A recording that changes unit part way is given in it:
    // the other rows are converted with the standard gravity.
    bool UnitIsG() const { return unitIsG_; }
    bool MixedUnits() const { return mixedUnits_; }
    // The acceleration of an axis (0 X, 1 Y, 2 Z) in UnitIsG()'s unit, a value per row.
    const double* Acceleration(int axis) const;
    // The rows between gaps, in order; every row is in exactly one.
    const std::vector<RowRange>& Runs() const { return runs_; }
    // The rows at from <= seconds <= to.
    RowRange RowsBetween(double fromSeconds, double toSeconds) const;

    [[nodiscard]] StretchFigures Analyze(double fromSeconds, double toSeconds,
                                         const SpectrumSettings& settings,
                                         const SeverityProfile& profile) const;

    // The spectrogram of the whole recording for an axis, one map per run holding at
    // least a segment, with at most about `columns` segments in all (long recordings get
    // their segments spaced further apart). The settings' segment is halved (down to 64)
    // while the longest run holds fewer than 32 of it, so a short recording still shows
    // its course in time.
    [[nodiscard]] std::vector<SpectrogramRun> SpectrogramOf(int axis,
                                                            const SpectrumSettings& settings,
                                                            std::size_t columns) const;

  private:
    [[nodiscard]] Spectrum StretchSpectrum(const double* signal, RowRange rows,
                                           const SegmentOptions& fitted) const;

    std::shared_ptr<const Recording> recording_;
    double rateHz_ = 0;
    bool unitIsG_ = true;
    bool mixedUnits_ = false;
    std::array<std::vector<double>, 3> converted_;  // only when the unit changes
    std::vector<RowRange> runs_;
};

// The rate the rows were sampled at: the median output rate field (the rate the tool
// measured while recording) when the rows per second by their time stamps lie within 5 %
// of it, otherwise the rows per second by the stamps. These are taken over the middle
// four fifths of the longest run between gaps, so the rows bunched at the start of a
// recording do not count. A traffic log's assumed rate.
[[nodiscard]] double SampleRateOf(const Recording& recording);

// The segment options of the settings (the overlap a whole number of samples).
[[nodiscard]] SegmentOptions SegmentsOf(const SpectrumSettings& settings);

// A spectrum's amplitudes as a quantity: the acceleration as it is (the recording's unit),
// the velocity in mm/s or the displacement in micrometres, integrated over the severity
// band (10 Hz to min(1000 Hz, rate / 2)); bins outside the band read 0.
[[nodiscard]] std::vector<double> AmplitudesAs(const Spectrum& acceleration,
                                               SpectrumQuantity quantity, bool unitIsG);

// The severity band at a rate: low and high in Hz, nullopt below 50 rows/s.
struct FrequencyBand {
    double low = 0;
    double high = 0;
};
[[nodiscard]] std::optional<FrequencyBand> SeverityBandAt(double rateHz);

}  // namespace velmora
