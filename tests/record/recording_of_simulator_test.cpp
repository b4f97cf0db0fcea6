// A recording that `velmora-cli record` made of the virtual sensor reads back with the
// sensor's output rate and its sines.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record/recording_reader.h"
#include "sim_process.h"

namespace velmora {
namespace {

using simtest::RunProgram;
using simtest::SimProcess;
using simtest::TempDir;
using std::chrono::milliseconds;

constexpr double kPi = 3.14159265358979323846;

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The amplitude of a sine of `frequency` in the samples, taken at `rate`, over windows of
// `window` samples (whole periods): the median over the windows, so a frame the sensor
// skipped when it fell behind spoils one window only.
double Amplitude(const Column<double>& samples, double frequency, double rate, std::size_t window) {
    std::vector<double> amplitudes;
    for (std::size_t start = 0; start + window <= samples.size(); start += window) {
        double sine = 0;
        double cosine = 0;
        for (std::size_t n = start; n < start + window; ++n) {
            const double phase = 2 * kPi * frequency * static_cast<double>(n) / rate;
            sine += samples[n] * std::sin(phase);
            cosine += samples[n] * std::cos(phase);
        }
        amplitudes.push_back(2.0 / static_cast<double>(window) * std::hypot(sine, cosine));
    }
    return Median(amplitudes);
}

TEST(RecordingOfSimulatorTest, ReadsBackWithTheRateAndTheSines) {
    constexpr double kRate = 200;
    const double frequencies[3] = {12.5, 25, 50};
    const double amplitudes[3] = {1.0, 0.5, 0.25};
    SimProcess sim({"--mode", "auto", "--rate", "200", "--protocol", "Modbus03", "--model",
                    "VT5300", "--signal", "x=12.5:1.0,y=25:0.5,z=50:0.25"});
    ASSERT_TRUE(sim.started());
    TempDir out;
    const auto record =
        RunProgram({VELMORA_CLI, "record", "--port", sim.link(), "--protocol", "Modbus03",
                    "--model", "VT5300", "--out", out.File("data"), "--duration", "4"},
                   milliseconds{30000});
    ASSERT_EQ(record.exitCode, 0) << record.err;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(out.File("data"))) {
        files.push_back(entry.path().string());
    }
    ASSERT_EQ(files.size(), 1u);

    const RecordingReadResult result = ReadRecording(files);
    ASSERT_TRUE(result.Done()) << result.message;
    const Recording& r = result.recording;
    ASSERT_GE(r.Rows(), 500u) << record.err;
    EXPECT_EQ(r.badLineCount, 0u);
    EXPECT_TRUE(r.backwardSteps.empty());
    EXPECT_EQ(r.parts[0].model, "VT5300");
    // Field 22 is the rate the recorder measured each second ("0" before the first
    // second is over); the stamps give the rows per second.
    EXPECT_NEAR(r.outputRateHz.back(), kRate, 10);
    EXPECT_NEAR(r.RowRateHz(), kRate, 0.1 * kRate);
    // 16 samples are one period of X, two of Y, four of Z.
    for (int axis = 0; axis < 3; ++axis) {
        const double amplitude = Amplitude(r.values[kAccX + axis], frequencies[axis], kRate, 16);
        EXPECT_NEAR(amplitude, amplitudes[axis], 0.01 * amplitudes[axis] + 0.002)
            << RecordedValueName(kAccX + axis);
        const auto& fre = r.values[kFreX + axis];
        EXPECT_DOUBLE_EQ(Median({fre.begin(), fre.end()}), frequencies[axis]);
    }
}

}  // namespace
}  // namespace velmora
