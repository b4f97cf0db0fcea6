// The signal the simulator sends: its velocity against numpy's integration of the same
// sine, and the amplitude drift over time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/sensor_types.h"
#include "sensor_client.h"
#include "sim_process.h"

namespace velmora::simtest {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGravity = 9.80665;

std::vector<double> ReferenceVelocities(const std::vector<std::string>& frequencyAmplitudePairs) {
    std::vector<std::string> argv{"/usr/bin/python3", VELOCITY_REFERENCE_PY};
    argv.insert(argv.end(), frequencyAmplitudePairs.begin(), frequencyAmplitudePairs.end());
    const RunResult result = RunProgram(argv, milliseconds{20000});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<double> values;
    std::istringstream in(result.out);
    for (double value = 0; in >> value;) {
        values.push_back(value);
    }
    return values;
}

// The sensor's velocity field is the RMS velocity: 1 g at 50 Hz is 22.07 mm/s, 0.1 g
// 2.207 mm/s, as a vibration meter shows them.
TEST(SimSignalTest, VelocityIsTheRmsOfTheIntegratedAcceleration) {
    SimProcess sim({"--model", "VT5400", "--signal", "x=50:1,y=50:0.1,z=12.5:0.04"});
    ASSERT_TRUE(sim.started());
    const std::vector<double> reference =
        ReferenceVelocities({"50", "1", "50", "0.1", "12.5", "0.04"});
    ASSERT_EQ(reference.size(), 3u);
    SensorClient client(kModbus03, kVT5400, 1);
    ASSERT_TRUE(client.Open(sim.link()));
    ASSERT_TRUE(client.Poll());
    const double expectedMmS[3] = {22.07, 2.207, 3.532};
    for (int axis = 0; axis < 3; ++axis) {
        const double sent = client.receiver.record.vel[axis];  // µm/s resolution
        EXPECT_NEAR(sent, reference[axis], 0.51e-6) << "axis " << axis;
        EXPECT_NEAR(sent * 1000, expectedMmS[axis], 0.005) << "axis " << axis;
    }
}

// --drift 1:0.5:1.5: every amplitude goes from half to one and a half and back each
// second, as a raised cosine. The velocity the sensor sends follows it.
TEST(SimSignalTest, DriftRaisesAndLowersTheAmplitudeOverItsPeriod) {
    constexpr double kPeriod = 1.0, kLow = 0.5, kHigh = 1.5;
    SimProcess sim({"--model", "VT5400", "--signal", "x=20:1", "--drift", "1:0.5:1.5"});
    ASSERT_TRUE(sim.started());
    const auto started = std::chrono::steady_clock::now();
    SensorClient client(kModbus03, kVT5400, 1);
    ASSERT_TRUE(client.Open(sim.link()));
    const double full = kGravity / (2 * kPi * 20) / std::sqrt(2.0);

    // The sensor samples its values at some moment between the request's write and the
    // reply's arrival.
    struct Sample {
        double sent, received, factor;
    };
    auto secondsSinceStart = [started] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    std::vector<Sample> samples;
    while (secondsSinceStart() < 1.4) {
        const double sent = secondsSinceStart();
        ASSERT_TRUE(client.Poll());
        samples.push_back({sent, secondsSinceStart(), client.receiver.record.vel[0] / full});
    }
    ASSERT_GE(samples.size(), 20u);
    auto factorAt = [&](double time) {
        return kLow + (kHigh - kLow) * (1 - std::cos(2 * kPi * time / kPeriod)) / 2;
    };
    // How far a sample lies from the factors the curve takes while it was asked for.
    auto miss = [&](const Sample& sample, double offset) {
        double lowest = 1e9, highest = -1e9;
        for (int i = 0; i <= 20; ++i) {
            const double time = sample.sent + (sample.received - sample.sent) * i / 20 + offset;
            lowest = std::min(lowest, factorAt(time));
            highest = std::max(highest, factorAt(time));
        }
        return std::max({0.0, lowest - sample.factor, sample.factor - highest});
    };
    // The simulator's clock started a little before the test saw its start line: find
    // that offset, then every sample must lie on the curve.
    double bestOffset = 0, bestError = 1e9;
    for (double offset = -0.05; offset <= 0.5; offset += 0.0005) {
        double error = 0;
        for (const Sample& sample : samples) {
            error = std::max(error, miss(sample, offset));
        }
        if (error < bestError) {
            bestError = error;
            bestOffset = offset;
        }
    }
    EXPECT_LT(bestError, 0.01) << "offset " << bestOffset;
    const auto [lowest, highest] =
        std::minmax_element(samples.begin(), samples.end(),
                            [](const Sample& a, const Sample& b) { return a.factor < b.factor; });
    EXPECT_NEAR(lowest->factor, kLow, 0.06);
    EXPECT_NEAR(highest->factor, kHigh, 0.06);
    EXPECT_TRUE(sim.WaitForLine([](const std::string& line) {
        return StartsWith(line, "start ") && line.find(" drift=1:0.5:1.5 ") != std::string::npos;
    }));
}

}  // namespace
}  // namespace velmora::simtest
