// Cost of the analysis core: one second's condition of three axes, the spectrogram and
// spectra of a long recording, the overview's min/max envelope.
//   build/stage/bin/velmora-bench --benchmark_filter='Condition|Spectrogram|Envelope|Spectrum'

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/axis_condition.h"
#include "analysis/envelope.h"
#include "analysis/spectrogram.h"
#include "analysis/welch.h"

namespace velmora {
namespace {

const double kPi = std::acos(-1.0);

// Tones on noise, as a machine gives them, in g.
std::vector<double> Vibration(size_t n, double rate, double frequency, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 0.05);
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = i / rate;
        x[i] = 1.0 + 0.3 * std::sin(2 * kPi * frequency * t) +
               0.1 * std::sin(2 * kPi * 3.1 * frequency * t) + noise(random);
    }
    return x;
}

// What the window and velmora-cli record do every second at 1000 samples/s.
void BM_ConditionThreeAxes1000(benchmark::State& state) {
    const double rate = 1000;
    const std::array<std::vector<double>, 3> axes = {Vibration(2048, rate, 24.5, 1),
                                                     Vibration(2048, rate, 49.0, 2),
                                                     Vibration(2048, rate, 98.0, 3)};
    std::array<ConditionAnalyzer, 3> analyzers;
    for (auto _ : state) {
        for (size_t axis = 0; axis < 3; ++axis) {
            AxisCondition condition =
                analyzers[axis].Analyze(axes[axis].data(), axes[axis].size(), rate);
            benchmark::DoNotOptimize(condition);
        }
    }
}
BENCHMARK(BM_ConditionThreeAxes1000)->Unit(benchmark::kMicrosecond);

// One axis of a 250,000-row recording, 1024-point Hann segments overlapping by half.
void BM_Spectrogram250k(benchmark::State& state) {
    const std::vector<double> x = Vibration(250000, 1000, 49.0, 4);
    const SegmentOptions options{1024, 512, WindowFunction::Hann, Detrend::Constant};
    for (auto _ : state) {
        Spectrogram map = MakeSpectrogram(x.data(), x.size(), 1000, options, Scaling::Amplitude);
        benchmark::DoNotOptimize(map.values.data());
    }
}
BENCHMARK(BM_Spectrogram250k)->Unit(benchmark::kMillisecond);

// The spectrum of a whole stretch of the offline window: Welch with 4096-point segments,
// and one periodogram of a length that is not a power of two (Bluestein).
void BM_WelchSpectrum250k(benchmark::State& state) {
    const std::vector<double> x = Vibration(250000, 1000, 49.0, 5);
    const SegmentOptions options{4096, 2048, WindowFunction::Hann, Detrend::Constant};
    for (auto _ : state) {
        Spectrum spectrum = Welch(x.data(), x.size(), 1000, options);
        benchmark::DoNotOptimize(spectrum);
    }
}
BENCHMARK(BM_WelchSpectrum250k)->Unit(benchmark::kMillisecond);

void BM_PeriodogramSpectrum250k(benchmark::State& state) {
    const std::vector<double> x = Vibration(250000, 1000, 49.0, 6);
    for (auto _ : state) {
        Spectrum spectrum = Periodogram(x.data(), x.size(), 1000, WindowFunction::Hann);
        benchmark::DoNotOptimize(spectrum);
    }
}
BENCHMARK(BM_PeriodogramSpectrum250k)->Unit(benchmark::kMillisecond);

// The overview of a million rows across a 1920-pixel-wide chart, by row and by time.
void BM_EnvelopeMillionRows(benchmark::State& state) {
    const std::vector<double> x = Vibration(1000000, 1000, 49.0, 7);
    for (auto _ : state) {
        std::vector<MinMax> envelope = MinMaxEnvelope(x.data(), x.size(), 1920);
        benchmark::DoNotOptimize(envelope.data());
    }
    state.SetItemsProcessed(state.iterations() * x.size());
}
BENCHMARK(BM_EnvelopeMillionRows)->Unit(benchmark::kMicrosecond);

void BM_EnvelopeOverTimeMillionRows(benchmark::State& state) {
    const std::vector<double> x = Vibration(1000000, 1000, 49.0, 8);
    std::vector<double> t(x.size());
    for (size_t i = 0; i < t.size(); ++i) {
        t[i] = i / 1000.0;
    }
    for (auto _ : state) {
        std::vector<MinMax> envelope =
            MinMaxEnvelopeOverTime(t.data(), x.data(), x.size(), 0, 1000, 1920);
        benchmark::DoNotOptimize(envelope.data());
    }
    state.SetItemsProcessed(state.iterations() * x.size());
}
BENCHMARK(BM_EnvelopeOverTimeMillionRows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
