/*
 * Builds thirty days of synthetic trend seconds for one sensor and writes them through
 * TrendWriter. SampleSecond derives each second from its time plus noise from the caller's
 * generator, and the first call of ThirtyDayDatabase fills the file that later calls only name.
 */
#include "bench/thirty_day_trend.h"

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "record/trend_writer.h"

namespace velmora::bench {

TrendSensorKey BenchSensor() {
    return {"/dev/ttyUSB0", "VT5300", 1};
}

std::string TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora-trend-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern must be writable and afterwards holds the real
    // folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

TrendSecond SampleSecond(TrendTimeMs timeMs, std::mt19937& random) {
    std::normal_distribution<double> noise(0, 0.05);
    TrendSecond second;
    second.timeMs = timeMs;
    // One sine turn per six hours: 1.5 hours in, phase is pi/2 and axis 0 peaks near 4.6, zone D;
    // at 4.5 hours it falls to about 0.6, zone A.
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

std::string ThirtyDayDatabase() {
    static const std::string path = [] {
        const char* kept = std::getenv("VELMORA_TREND_BENCH_DB");
        const std::string file = kept != nullptr ? kept : TempFolder() + "/trend.sqlite";
        // Only existence is checked, so delete a kept file to have it generated again.
        if (kept != nullptr && std::filesystem::exists(file)) {
            return file;
        }
        const auto begin = std::chrono::steady_clock::now();
        TrendWriter writer(file, 1000);
        // The fixed seed repeats the same noise on every run.
        std::mt19937 random(3);
        std::vector<TrendEntry> batch(3600);
        // 720 hours of 3600 seconds give 2,592,000 seconds; kEnd itself is left out.
        for (TrendTimeMs hour = kEnd - 30 * kDay; hour < kEnd; hour += kHour) {
            for (std::size_t n = 0; n < batch.size(); ++n) {
                batch[n].second =
                    SampleSecond(hour + static_cast<TrendTimeMs>(n) * kSecond, random);
            }
            writer.Write(batch, {BenchSensor()});
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::fprintf(stderr, "made the 30-day trend (%s, %.0f MB) in %.1f s\n", file.c_str(),
                     static_cast<double>(std::filesystem::file_size(file)) / 1e6, seconds);
        return file;
    }();
    return path;
}

}  // namespace velmora::bench
