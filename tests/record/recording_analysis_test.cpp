// The model the analysis window and `velmora-cli analyze` share: a stretch exported as the
// recorder writes it, traces that break at gaps and draw envelopes of long spans, units
// brought into one, spectra that never span a gap, and the rate the rows came at.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "analysis/band.h"
#include "record/csv_row.h"
#include "record/plot_trace.h"
#include "record/recording_analysis.h"
#include "record/recording_reader.h"
#include "record/stretch_export.h"
#include "record_test_support.h"
#include "recording_samples.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::LocalTime;
using test::ReadFile;
using test::SineRows;
using test::TempFolder;
using test::WriteFile;

std::shared_ptr<const Recording> Read(const std::string& path) {
    RecordingReadResult result = ReadRecording({path});
    EXPECT_TRUE(result.Done()) << result.message;
    return std::make_shared<const Recording>(std::move(result.recording));
}

// The row text of `rows` with the g header, a unit switch to m/s2 at `switchAt` (its rows
// then written in m/s2 as the decoders give them), rows 1 ms apart at 1000 Hz.
std::string RowsWithUnitSwitch(std::size_t rows, std::size_t switchAt) {
    const auto start = LocalTime(2025, 6, 1, 12, 0, 0, 0);
    std::string text = HeaderLine(true) + SineRows(0, switchAt, start, 1ms, "1000");
    text += HeaderLine(false);
    RowStamp stamp;
    for (std::size_t n = switchAt; n < rows; ++n) {
        MeasurementRecord record = test::SineMeasurement(n, 1000);
        for (double& value : record.acc) {
            value *= kStandardGravity;
        }
        ValueTexts texts;
        texts.Format(record, FreSource::Device);
        AppendCsvRow(text, texts, "1000", stamp, start + 1ms * static_cast<std::int64_t>(n));
    }
    return text;
}

TEST(StretchExportTest, WritesTheRowsAsTheRecorderWroteThem) {
    TempFolder folder;
    const std::string original = folder / "VT5300_20250601120000.csv";
    WriteFile(original, RowsWithUnitSwitch(3000, 1800));
    const auto recording = Read(original);
    ASSERT_EQ(recording->Rows(), 3000u);

    // The whole recording gives back the very bytes; a stretch its own rows, with the
    // header line of its first row's unit and the switch where it happens.
    const std::string whole = folder / "whole.csv";
    std::string error;
    ASSERT_TRUE(ExportStretchCsv(*recording, {0, 3000}, whole, error)) << error;
    EXPECT_EQ(ReadFile(whole), ReadFile(original));

    const std::string text = ReadFile(original);
    const auto lineStart = [&](std::size_t line) {  // 0-based line of the file
        std::size_t at = 0;
        for (std::size_t i = 0; i < line; ++i) {
            at = text.find('\n', at) + 1;
        }
        return at;
    };
    const std::string part = folder / "part.csv";
    ASSERT_TRUE(ExportStretchCsv(*recording, {1500, 2500}, part, error)) << error;
    // Lines: header, rows 0..1799, header, rows 1800.. (row n >= 1800 is line n + 2).
    EXPECT_EQ(ReadFile(part), HeaderLine(true) +
                                  text.substr(lineStart(1501), lineStart(1801) - lineStart(1501)) +
                                  text.substr(lineStart(1801), lineStart(2502) - lineStart(1801)));

    EXPECT_FALSE(ExportStretchCsv(*recording, {0, 10}, folder / "missing/x.csv", error));
    EXPECT_NE(error.find("missing/x.csv"), std::string::npos) << error;
}

TEST(RecordingAnalysisTest, MixedUnitsAreGivenInTheFirstRowsUnit) {
    TempFolder folder;
    WriteFile(folder / "mixed.csv", RowsWithUnitSwitch(4000, 2000));
    test::SineRecordingPlan plan;
    plan.start = LocalTime(2025, 6, 1, 12, 0, 0, 0);
    plan.rateHz = 1000;
    plan.rows = 4000;
    test::WriteSineRecording(folder / "g.csv", plan);
    const RecordingAnalysis mixed(Read(folder / "mixed.csv"));
    const RecordingAnalysis g(Read(folder / "g.csv"));
    ASSERT_TRUE(mixed.MixedUnits());
    ASSERT_TRUE(mixed.UnitIsG());
    for (int axis = 0; axis < 3; ++axis) {
        for (std::size_t row = 0; row < 4000; row += 7) {
            // Both files round to 6 decimals: of g here, of m/s2 there.
            ASSERT_NEAR(mixed.Acceleration(axis)[row], g.Acceleration(axis)[row], 6e-7) << row;
        }
    }
    const StretchFigures a = mixed.Analyze(0, 4, {}, DefaultSeverityProfile());
    const StretchFigures b = g.Analyze(0, 4, {}, DefaultSeverityProfile());
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(a.axes[axis].statistics.rms, b.axes[axis].statistics.rms, 6e-7);
        ASSERT_TRUE(a.axes[axis].velocityRmsMmPerS && b.axes[axis].velocityRmsMmPerS);
        EXPECT_NEAR(*a.axes[axis].velocityRmsMmPerS, *b.axes[axis].velocityRmsMmPerS, 1e-4);
    }
}

// Two runs of rows 5 s apart: 3000 rows at 1000 Hz, a gap, 500 rows.
class GapRecordingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto start = LocalTime(2025, 6, 1, 12, 0, 0, 0);
        WriteFile(folder_ / "gap.csv", HeaderLine(true) + SineRows(0, 3000, start, 1ms, "1000") +
                                           SineRows(8000, 500, start, 1ms, "1000"));
        analysis_ = std::make_unique<RecordingAnalysis>(Read(folder_ / "gap.csv"));
        ASSERT_EQ(analysis_->Runs().size(), 2u);
    }

    TempFolder folder_;
    std::unique_ptr<RecordingAnalysis> analysis_;
};

TEST_F(GapRecordingTest, TracesBreakAtTheGapAndDrawEnvelopesOfLongSpans) {
    const RecordingAnalysis& a = *analysis_;
    const double* x = a.Acceleration(0);
    const PlotTrace whole = MakePlotTrace(a.Seconds(), x, a.Runs(), 0, a.DurationSeconds(), 200);
    EXPECT_TRUE(whole.envelope);
    std::size_t breaks = 0;
    double low = 1e9;
    double high = -1e9;
    for (std::size_t i = 0; i < whole.values.size(); ++i) {
        if (std::isnan(whole.values[i])) {
            ++breaks;
            // The break stands between the last row before the gap and the first after it.
            EXPECT_LE(whole.keys[i - 1], 2.999);
            EXPECT_GE(whole.keys[i + 1], 8.0);
            continue;
        }
        low = std::min(low, whole.values[i]);
        high = std::max(high, whole.values[i]);
        if (i > 0) {
            ASSERT_GE(whole.keys[i], whole.keys[i - 1]) << i;
        }
    }
    EXPECT_EQ(breaks, 1u);
    EXPECT_LT(whole.values.size(), 4u * 200);
    double trueLow = 1e9;
    double trueHigh = -1e9;
    for (std::size_t row = 0; row < a.Rows(); ++row) {
        trueLow = std::min(trueLow, x[row]);
        trueHigh = std::max(trueHigh, x[row]);
    }
    EXPECT_EQ(low, trueLow);
    EXPECT_EQ(high, trueHigh);

    // 20 ms of rows over 200 columns: every row, and the one beyond each edge.
    const PlotTrace narrow = MakePlotTrace(a.Seconds(), x, a.Runs(), 1.0, 1.02, 200);
    EXPECT_FALSE(narrow.envelope);
    ASSERT_EQ(narrow.keys.size(), 23u);
    EXPECT_NEAR(narrow.keys.front(), 0.999, 1e-9);
    EXPECT_NEAR(narrow.keys.back(), 1.021, 1e-9);
    for (std::size_t i = 0; i < narrow.keys.size(); ++i) {
        EXPECT_EQ(narrow.values[i], x[999 + i]);
    }
}

TEST_F(GapRecordingTest, SegmentsNeverSpanTheGap) {
    SpectrumSettings settings;
    settings.segmentLength = 1024;
    const StretchFigures figures =
        analysis_->Analyze(0, analysis_->DurationSeconds(), settings, DefaultSeverityProfile());
    EXPECT_EQ(figures.rows.size(), 3500u);
    // The 500 rows after the gap hold no segment of 1024.
    EXPECT_EQ(figures.spectrumRows, 3000u);
    EXPECT_EQ(figures.rateHz, 1000);
    const double frequencies[3] = {12.5, 25, 50};
    const double amplitudes[3] = {1.0, 0.5, 0.25};
    for (int axis = 0; axis < 3; ++axis) {
        const AxisFigures& a = figures.axes[axis];
        ASSERT_FALSE(a.peaks.empty());
        EXPECT_NEAR(a.peaks[0].frequency, frequencies[axis], 1000.0 / 1024);
        EXPECT_NEAR(a.peaks[0].amplitude, amplitudes[axis], 0.01 * amplitudes[axis]);
        // 1 g at 12.5 Hz: 9806.65 / (2 pi 12.5) / sqrt 2 = 88.28 mm/s.
        ASSERT_TRUE(a.velocityRmsMmPerS);
        EXPECT_NEAR(*a.velocityRmsMmPerS,
                    9806.65 * amplitudes[axis] / (2 * M_PI * frequencies[axis]) / std::sqrt(2.0),
                    0.02 * *a.velocityRmsMmPerS);
        EXPECT_EQ(*a.zone, Zone::D);
    }
    // A stretch within the short run: the segment is cut to it, keeping half an overlap.
    const StretchFigures late = analysis_->Analyze(8.0, 8.5, settings, DefaultSeverityProfile());
    EXPECT_EQ(late.rows.size(), 500u);
    EXPECT_EQ(late.segments.length, 500u);
    EXPECT_EQ(late.segments.overlap, 250u);
    EXPECT_EQ(late.spectrumRows, 500u);

    // 3000 rows hold fewer than 32 segments of 128: the spectrogram's are cut to 64, and
    // each run is a map of its own.
    const auto maps = analysis_->SpectrogramOf(0, settings, 100);
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0].startSeconds, 0);
    EXPECT_EQ(maps[1].startSeconds, 8.0);
    EXPECT_EQ(maps[0].map.segmentLength, 64u);
}

TEST(RecordingAnalysisTest, TheMeasuredOutputRateIsTakenWhenTheStampsAgree) {
    TempFolder folder;
    const auto start = LocalTime(2025, 6, 1, 12, 0, 0, 0);
    // Rows 10 ms apart say 100 rows/s; the field says 100, then 98 (a busy second).
    WriteFile(folder / "a.csv", HeaderLine(true) + SineRows(0, 300, start, 10ms, "100"));
    EXPECT_EQ(SampleRateOf(*Read(folder / "a.csv")), 100);
    // Stamps 12 ms apart disagree with the field's 100 by 17 %: the stamps win.
    WriteFile(folder / "b.csv", HeaderLine(true) + SineRows(0, 300, start, 12ms, "100"));
    EXPECT_NEAR(SampleRateOf(*Read(folder / "b.csv")), 1000.0 / 12, 1e-9);
    // 40 rows that waited in the port arrive together at the start: the middle of the
    // run still says 100 rows/s.
    std::string bunched = HeaderLine(true);
    RowStamp stamp;
    for (std::size_t n = 0; n < 340; ++n) {
        const auto when = start + 10ms * static_cast<std::int64_t>(n < 40 ? 40 : n);
        AppendCsvRow(bunched, test::SineTexts(n, 100), "100", stamp, when);
    }
    WriteFile(folder / "d.csv", bunched);
    EXPECT_EQ(SampleRateOf(*Read(folder / "d.csv")), 100);
    // Without a measured rate (the first second of a recording): the stamps.
    WriteFile(folder / "c.csv", HeaderLine(true) + SineRows(0, 50, start, 10ms, "0"));
    EXPECT_NEAR(SampleRateOf(*Read(folder / "c.csv")), 100, 1e-9);
}

TEST(RecordingAnalysisTest, StatisticsAndPeaksAsCsv) {
    TempFolder folder;
    test::SineRecordingPlan plan;
    plan.start = LocalTime(2025, 6, 1, 12, 0, 0, 0);
    plan.rateHz = 1000;
    plan.rows = 2048;
    test::WriteSineRecording(folder / "s.csv", plan);
    const RecordingAnalysis analysis(Read(folder / "s.csv"));
    const StretchFigures figures =
        analysis.Analyze(0, analysis.DurationSeconds(), {}, DefaultSeverityProfile());
    const std::string statistics = StatisticsCsv(figures);
    EXPECT_EQ(statistics.substr(0, statistics.find('\n')),
              "axis,rms,peak,peak_to_peak,crest_factor,kurtosis,mean,velocity_rms_mm_s,zone,unit");
    EXPECT_EQ(std::count(statistics.begin(), statistics.end(), '\n'), 4);
    EXPECT_NE(statistics.find(",D,g\n"), std::string::npos) << statistics;
    const std::string peaks = PeaksCsv(figures);
    EXPECT_EQ(peaks.substr(0, peaks.find('\n')), "axis,frequency_hz,amplitude,unit");
    // The first line of each axis is its highest peak.
    const double frequencies[3] = {12.5, 25, 50};
    for (int axis = 0; axis < 3; ++axis) {
        const std::string start = std::string("\n") + "XYZ"[axis] + ",";
        const std::size_t at = peaks.find(start);
        ASSERT_NE(at, std::string::npos) << peaks;
        EXPECT_NEAR(std::strtod(peaks.c_str() + at + 3, nullptr), frequencies[axis], 1e-3);
    }
}

}  // namespace
}  // namespace velmora
