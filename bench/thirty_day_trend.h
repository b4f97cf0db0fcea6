#pragma once
// A generated 30-day trend of one sensor for the benchmarks. It takes a while to make; set
// VELMORA_TREND_BENCH_DB=FILE to keep it in FILE and use it again on the next run.
#include <random>
#include <string>

#include "record/trend_types.h"

namespace velmora::bench {

constexpr TrendTimeMs kSecond = 1000;
constexpr TrendTimeMs kHour = 3600 * kSecond;
constexpr TrendTimeMs kDay = 24 * kHour;
constexpr TrendTimeMs kEnd = 1'796'000'400'000;  // 2026-11-30T01:00:00Z
// The sensor the database holds (sensor id 1).
TrendSensorKey BenchSensor();

std::string TempFolder();

// A machine drifting through the zones over six hours, with a little noise.
TrendSecond SampleSecond(TrendTimeMs timeMs, std::mt19937& random);

// The 30 days up to kEnd, an hour per transaction, as a store would write a long backlog;
// made once per process.
std::string ThirtyDayDatabase();

}  // namespace velmora::bench
