// Cost of one chart rebuild, drawn into an offscreen chart of the window's size, and of
// drawing the window's background once (at each new window size):
//   build/bench/velmora-chart-bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>

#include "app/bitmap_ids.h"
#include "app/spectra_data.h"
#include "protocol/frequency_estimator.h"
#include "protocol/measurement_record.h"
#include "protocol/sample_store.h"
#include "ui/chart_ctrl.h"
#include "ui/window_art.h"

namespace velmora {
namespace {

SampleStore ThreeSines() {
    SampleStore store;
    for (int i = 0; i < 3000; ++i) {
        const double t = i / 1000.0;
        store.Append(std::sin(2 * M_PI * 2 * t), 0.5 * std::sin(2 * M_PI * 5 * t),
                     0.25 * std::sin(2 * M_PI * 12.5 * t));
    }
    return store;
}

// The chart as large as in the window at its start-up size.
void PrepareChart(CChartCtrl& chart) {
    chart.resize(752, 238);
    chart.SetUpChart(true);
    chart.show();
}

// Three series of 2048 points over seconds at 1000 Hz replaced and drawn once, as on every
// display tick.
void BM_DrawWaveforms(benchmark::State& state) {
    CChartCtrl chart;
    PrepareChart(chart);
    const SampleStore store = ThreeSines();
    MeasurementRecord record;
    for (auto _ : state) {
        chart.DrawWaveforms(store, SampleStore::kHistory, 1000, record);
    }
    state.SetItemsProcessed(state.iterations() * 3 * SampleStore::kHistory);
}
BENCHMARK(BM_DrawWaveforms)->Unit(benchmark::kMillisecond);

// Three spectra of 512 points, as on every spectrum tick in the spectrum view.
void BM_DrawSpectra(benchmark::State& state) {
    CChartCtrl chart;
    PrepareChart(chart);
    const SampleStore store = ThreeSines();
    FrequencyEstimator spectra;
    spectra.SetRateAndLength(1000, 1024);
    MeasurementRecord record;
    spectra.Estimate(store, record);
    for (auto _ : state) {
        chart.DrawSpectra(SpectraOf(spectra), record);
    }
}
BENCHMARK(BM_DrawSpectra)->Unit(benchmark::kMillisecond);

// The background drawn at the English start-up size and filling a 1400 x 900 screen.
void BM_DrawBackground(benchmark::State& state) {
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(RenderBitmap(kBmpBackgroundEnglish, size));
    }
}
BENCHMARK(BM_DrawBackground)->Args({1239, 619})->Args({1400, 900})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
