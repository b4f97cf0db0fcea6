// The analysis window's drawing, as the window does it, on the offscreen platform (part of
// velmora-chart-bench):
//   - the time chart after a zoom over a million rows: envelopes of the rows in view,
//     three series replaced and drawn;
//   - the overview of a million rows drawn again (after the window's size changed);
//   - the spectrogram of 250,000 samples (1024-point Hann, 50 % overlap) computed and
//     drawn as the window draws it when another axis is chosen;
//   - a window built and drawn for 250,000 rows (the first overview after the reading).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "record/recording.h"
#include "ui/analysis_window.h"
#include "ui/overview_chart.h"
#include "ui/spectrogram_chart.h"
#include "ui/study_chart.h"

namespace velmora {
namespace {

// `rows` rows at 1000 Hz of three sines with some noise, in g.
std::shared_ptr<const Recording> SineRecording(std::size_t rows) {
    auto recording = std::make_shared<Recording>();
    std::uint32_t noise = 12345;
    for (std::size_t n = 0; n < rows; ++n) {
        const double t = static_cast<double>(n) / 1000.0;
        noise = noise * 1664525u + 1013904223u;
        const double jitter = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.01;
        for (std::size_t value = 0; value < kRecordedValueCount; ++value) {
            recording->values[value].push_back(0);
        }
        recording->values[kAccX].back() = 0.04 * std::sin(2 * M_PI * 12.5 * t) + jitter;
        recording->values[kAccY].back() = 0.03 * std::sin(2 * M_PI * 25 * t) + jitter;
        recording->values[kAccZ].back() = 0.03 * std::sin(2 * M_PI * 40 * t) + jitter;
        recording->outputRateHz.push_back(1000);
        recording->stampMs.push_back(static_cast<std::int64_t>(n));
        recording->seconds.push_back(t);
    }
    recording->units.push_back({0, true});
    recording->parts.push_back({"/bench/VT5300_20250101000000.csv", "VT5300", 0, rows});
    return recording;
}

std::unique_ptr<CAnalysisWindow> Window(std::size_t rows) {
    auto window = std::make_unique<CAnalysisWindow>(SineRecording(rows), QStringList(),
                                                    AnalysisWindowOptions());
    window->resize(1920, 1080);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// Zooming in and out in turn: each step draws the three series of the new span.
void BM_AnalysisTimeChartAfterZoom(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const auto window = Window(rows);
    CStudyChart* chart = window->timeChart();
    const double end = static_cast<double>(rows) / 1000.0;
    bool whole = false;
    for (auto _ : state) {
        whole = !whole;
        chart->xAxis->setRange(whole ? 0 : end / 3, whole ? end : end / 3 + end / 10);
        chart->replot();
    }
    state.counters["points"] = chart->graph(0)->dataCount();
    state.counters["width"] = chart->axisRect()->width();
}
BENCHMARK(BM_AnalysisTimeChartAfterZoom)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AnalysisOverviewRedraw(benchmark::State& state) {
    const auto window = Window(static_cast<std::size_t>(state.range(0)));
    COverviewChart* overview = window->overview();
    for (auto _ : state) {
        overview->Redraw();
        overview->replot();
    }
    state.counters["width"] = overview->axisRect(0)->width();
}
BENCHMARK(BM_AnalysisOverviewRedraw)->Arg(1000000)->Unit(benchmark::kMillisecond);

// From the rows read to the window drawn: the figures of the whole recording, the
// overview, the time chart, the spectrum and the spectrogram (the reading itself is
// velmora-reader-bench's).
void BM_AnalysisWindowOpens(benchmark::State& state) {
    const auto recording = SineRecording(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        CAnalysisWindow window(recording, QStringList(), AnalysisWindowOptions());
        window.resize(1920, 1080);
        window.show();
        QCoreApplication::processEvents();
        window.overview()->replot();
        window.timeChart()->replot();
    }
}
BENCHMARK(BM_AnalysisWindowOpens)->Arg(250000)->Unit(benchmark::kMillisecond);

void BM_AnalysisSpectrogram(benchmark::State& state) {
    const auto window = Window(static_cast<std::size_t>(state.range(0)));
    int axis = 0;
    for (auto _ : state) {
        axis = (axis + 1) % 3;
        window->SetSpectrogramAxis(axis);
        window->spectrogram()->replot();
    }
}
BENCHMARK(BM_AnalysisSpectrogram)->Arg(250000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
