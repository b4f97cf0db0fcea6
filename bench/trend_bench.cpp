// The trend database: what queuing a second costs the caller, what writing it costs the
// writer, and drawing ranges of a generated 30-day trend.
//
// The 30-day database (2.6 million seconds on three axes) takes a while to make; set
// VELMORA_TREND_BENCH_DB=FILE to keep it in FILE and use it again on the next run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "record/trend_reader.h"
#include "record/trend_store.h"
#include "record/trend_writer.h"

namespace velmora {
namespace {

constexpr TrendTimeMs kSecond = 1000;
constexpr TrendTimeMs kHour = 3600 * kSecond;
constexpr TrendTimeMs kDay = 24 * kHour;
constexpr TrendTimeMs kEnd = 1'796'000'400'000;  // 2026-11-30T01:00:00Z
const TrendSensorKey kSensor{"/dev/ttyUSB0", "VT5300", 1};

std::string TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora-trend-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

// A machine drifting through the zones over six hours, with a little noise.
TrendSecond SampleSecond(TrendTimeMs timeMs, std::mt19937& random) {
    std::normal_distribution<double> noise(0, 0.05);
    TrendSecond second;
    second.timeMs = timeMs;
    const double phase = 2 * M_PI * static_cast<double>(timeMs % (6 * kHour)) / (6 * kHour);
    for (int axis = 0; axis < kTrendAxes; ++axis) {
        TrendAxisSecond values;
        const double velocity = 2.6 + 2.0 * std::sin(phase + axis) + noise(random);
        values.velocityRmsMmS = velocity;
        values.zone = velocity < 1.4 ? 'A' : velocity < 2.8 ? 'B' : velocity < 4.5 ? 'C' : 'D';
        values.accRmsG = velocity / 22.07 + noise(random) * 0.01;
        values.accPeakG = values.accRmsG * 1.41;
        values.dominantHz = 50 + noise(random);
        second.axes[axis] = values;
    }
    return second;
}

// The caller's side: QueueSecond while the writer commits every second, as in the window.
void BM_TrendQueueSecond(benchmark::State& state) {
    const std::string folder = TempFolder();
    TrendStoreOptions options;
    options.queueCapacity = 1 << 20;  // the benchmark queues far faster than one a second
    options.backlogCapacity = 1 << 20;
    TrendStore store(folder + "/trend.sqlite", options);
    const auto sensor = store.AddSensor(kSensor);
    store.Start();
    std::mt19937 random(1);
    std::vector<TrendSecond> seconds;
    for (int n = 0; n < 3600; ++n) {
        seconds.push_back(SampleSecond(kEnd + n * kSecond, random));
    }
    for (auto _ : state) {
        for (const TrendSecond& second : seconds) {
            benchmark::DoNotOptimize(store.QueueSecond(sensor, second));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(seconds.size()));
    state.counters["dropped"] = static_cast<double>(store.Counters().dropped);
    store.Finish();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TrendQueueSecond)->Iterations(200)->Unit(benchmark::kMicrosecond);

// The writer's side: one transaction of `range(0)` seconds (1: a sensor's second as the
// store commits it; 60, 3600: a backlog), with the roll-ups they touch.
void BM_TrendWriteBatch(benchmark::State& state) {
    const std::string folder = TempFolder();
    TrendWriter writer(folder + "/trend.sqlite", 1000);
    const std::vector<TrendSensorKey> sensors = {kSensor};
    std::mt19937 random(2);
    std::vector<TrendEntry> batch(static_cast<std::size_t>(state.range(0)));
    TrendTimeMs timeMs = kEnd - 30 * kDay;
    for (auto _ : state) {
        state.PauseTiming();
        for (TrendEntry& entry : batch) {
            entry.second = SampleSecond(timeMs, random);
            timeMs += kSecond;
        }
        state.ResumeTiming();
        writer.Write(batch, sensors);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TrendWriteBatch)->Arg(1)->Arg(60)->Arg(3600)->Unit(benchmark::kMicrosecond);

// 30 days of one sensor, an hour per transaction, as a store would write a long backlog.
std::string ThirtyDayDatabase() {
    static const std::string path = [] {
        const char* kept = std::getenv("VELMORA_TREND_BENCH_DB");
        const std::string file = kept != nullptr ? kept : TempFolder() + "/trend.sqlite";
        if (kept != nullptr && std::filesystem::exists(file)) {
            return file;
        }
        const auto begin = std::chrono::steady_clock::now();
        TrendWriter writer(file, 1000);
        std::mt19937 random(3);
        std::vector<TrendEntry> batch(3600);
        for (TrendTimeMs hour = kEnd - 30 * kDay; hour < kEnd; hour += kHour) {
            for (std::size_t n = 0; n < batch.size(); ++n) {
                batch[n].second =
                    SampleSecond(hour + static_cast<TrendTimeMs>(n) * kSecond, random);
            }
            writer.Write(batch, {kSensor});
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::fprintf(stderr, "made the 30-day trend (%s, %.0f MB) in %.1f s\n", file.c_str(),
                     static_cast<double>(std::filesystem::file_size(file)) / 1e6, seconds);
        return file;
    }();
    return path;
}

// One draw: the points and events of the last `range(0)` hours, at most range(1) per axis.
void BM_TrendDraw(benchmark::State& state) {
    TrendReader reader;
    std::string error;
    if (!reader.Open(ThirtyDayDatabase(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const TrendQuery query{1, kEnd - state.range(0) * kHour, kEnd,
                           static_cast<std::size_t>(state.range(1))};
    TrendSeries series;
    for (auto _ : state) {
        if (!reader.Query(query, &series, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(series);
    }
    static const char* const kLevels[] = {"seconds", "minutes", "hours"};
    state.SetLabel(std::string(kLevels[static_cast<int>(series.level)]) + ", " +
                   std::to_string(series.axes[0].size()) + " points per axis, " +
                   std::to_string(series.zoneChanges.size()) + " zone changes");
}
BENCHMARK(BM_TrendDraw)
    ->ArgNames({"hours", "maxPoints"})
    ->Args({30 * 24, 4000})
    ->Args({7 * 24, 4000})
    ->Args({24, 4000})
    ->Args({1, 4000})
    ->Args({30 * 24, 50000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
