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

#include "bench/thirty_day_trend.h"
#include "record/trend_reader.h"
#include "record/trend_store.h"
#include "record/trend_writer.h"

namespace velmora {
namespace {

using namespace bench;
const TrendSensorKey kSensor = BenchSensor();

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
BENCHMARK(BM_TrendWriteBatch)
    ->Arg(1)
    ->Arg(5)
    ->Arg(10)
    ->Arg(60)
    ->Arg(3600)
    ->Unit(benchmark::kMicrosecond);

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
