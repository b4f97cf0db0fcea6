// The roll-ups and zone changes the writer makes, against pandas reading the same file.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "../record/record_test_support.h"
#include "record/trend_writer.h"

namespace velmora {
namespace {

constexpr TrendTimeMs kStart = 1'796'000'400'000 - 10 * 60'000;  // ten minutes before an hour

std::optional<char> ZoneOf(std::optional<double> velocity) {
    if (!velocity) {
        return std::nullopt;
    }
    return *velocity < 1.4 ? 'A' : *velocity < 2.8 ? 'B' : *velocity < 4.5 ? 'C' : 'D';
}

// About three hours of two sensors: seconds missing at random and for twenty minutes, some
// without a velocity, an axis that comes and goes, written in batches of random size so
// that minutes and hours are made up over several batches.
void WriteSampleTrend(const std::string& path) {
    TrendWriter writer(path, 1000);
    const std::vector<TrendSensorKey> sensors = {{"/dev/ttyUSB0", "VT5300", 1},
                                                 {"/dev/ttyUSB0", "VT5400", 2}};
    std::mt19937 random(18);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<TrendEntry> batch;
    std::size_t batchSize = 1;
    for (int s = 0; s < 3 * 3600 + 1200; ++s) {
        const TrendTimeMs timeMs = kStart + s * 1000LL;
        if (unit(random) < 0.1 || (s > 4000 && s < 5200)) {
            continue;
        }
        for (std::uint32_t sensor = 0; sensor < sensors.size(); ++sensor) {
            TrendEntry entry;
            entry.sensor = sensor;
            entry.second.timeMs = timeMs;
            for (int axis = 0; axis < kTrendAxes; ++axis) {
                if (sensor == 1 && axis == 1 && unit(random) < 0.3) {
                    continue;
                }
                TrendAxisSecond values;
                if (unit(random) > 0.05) {
                    values.velocityRmsMmS = 2.6 + 2.2 * std::sin(s / 400.0 + axis) + unit(random);
                }
                values.zone = ZoneOf(values.velocityRmsMmS);
                values.accRmsG = 0.1 + unit(random);
                values.accPeakG = values.accRmsG * (1.4 + unit(random));
                values.dominantHz = 10 + 500 * unit(random);
                entry.second.axes[axis] = values;
            }
            batch.push_back(entry);
        }
        if (batch.size() >= batchSize) {
            writer.Write(batch, sensors);
            batch.clear();
            batchSize = 1 + random() % 300;
        }
    }
    writer.Write(batch, sensors);
}

TEST(TrendRollUpTest, MinutesHoursAndZoneChangesAgreeWithPandas) {
    test::TempFolder folder;
    const std::string path = folder / "trend.sqlite";
    WriteSampleTrend(path);

    const std::string command =
        std::string(VELMORA_SYSTEM_PYTHON) + " " + ROLLUP_REFERENCE_SCRIPT + " " + path + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << "the reference (" << command << ") says:\n"
                         << output
                         << "(pandas comes with python3-pandas; scripts/setup.sh installs it)";
    EXPECT_EQ(output.rfind("ok: ", 0), 0u) << output;
}

}  // namespace
}  // namespace velmora
