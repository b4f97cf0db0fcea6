// The core reads the simulator's frames over the pseudo-terminal and decodes the
// configured signal, for every protocol, model, output mode and layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/sensor_types.h"
#include "sensor_client.h"
#include "sim_process.h"

namespace velmora::simtest {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGravity = 9.80665;  // m/s² per g
constexpr double kRate = 200;
const char* const kSignal = "x=10:1.0,y=20:0.5,z=40:0.25";
constexpr double kFrequency[3] = {10, 20, 40};
constexpr double kAmplitude[3] = {1.0, 0.5, 0.25};

// The smallest step of each value in a layout; 0 where the layout does not carry it.
struct Resolution {
    double acc, fre, vel, disp;
    bool extension;
};
constexpr Resolution kBcd{0.001, 0, 0, 0, false};
constexpr Resolution kMicroG{0.000001, 0, 0, 0, false};
constexpr Resolution kMilliG{0.001, 0, 0, 0, false};
constexpr Resolution kBlockA{0.000001, 0.01, 0.000001, 0.000001, false};
constexpr Resolution kBlockAExt{0.000001, 0.01, 0.000001, 0.000001, true};
constexpr Resolution kBlockB{0.001, 0.1, 0.000001, 0.0000001, false};
constexpr Resolution kBlockBExt{0.001, 0.1, 0.000001, 0.0000001, true};
constexpr Resolution kBlockCExt = kBlockBExt;
constexpr Resolution kBlockC = kBlockB;

struct DecodeCase {
    std::string name;
    int protocol;
    int model;
    bool autoMode;
    Resolution resolution;
    const char* layout = nullptr;  // the model's own when not set
    const char* chunks = "whole";
};

// What each model sends by default.
Resolution DefaultResolution(int protocol, int model) {
    static constexpr Resolution kTazu68Layouts[4] = {kBcd, kMicroG, kBlockCExt, kBlockAExt};
    static constexpr Resolution kModbusLayouts[4] = {kMilliG, kMilliG, kBlockB, kBlockA};
    return protocol == kTazu68 ? kTazu68Layouts[model] : kModbusLayouts[model];
}

std::vector<DecodeCase> Cases() {
    std::vector<DecodeCase> cases;
    // Every protocol, model and output mode with the model's own layouts.
    for (const int protocol : {kTazu68, kModbus03, kModbus04}) {
        for (const int model : {kVT5100, kVT5200, kVT5300, kVT5400}) {
            for (const bool autoMode : {false, true}) {
                cases.push_back({std::string(kProtocolNames[protocol]) + "_" + kModelCodes[model] +
                                     (autoMode ? "_auto" : "_answer"),
                                 protocol, model, autoMode, DefaultResolution(protocol, model)});
            }
        }
    }
    const DecodeCase more[] = {
        // Layouts the tool also decodes, forced.
        {"Tazu_blockC", kTazu68, kVT5300, false, kBlockC, "blockC"},
        {"Tazu_blockA", kTazu68, kVT5400, false, kBlockA, "blockA"},
        {"Tazu_acc32", kTazu68, kVT5300, false, kMicroG, "acc32"},
        {"Tazu_bcd", kTazu68, kVT5400, true, kBcd, "bcd"},
        {"Modbus03_VT5300_blockB", kModbus03, kVT5300, false, kBlockB, "blockB"},
        {"Modbus03_VT5300_blockB_ext", kModbus03, kVT5300, false, kBlockBExt, "blockB-ext"},
        {"Modbus04_VT5300_acc32", kModbus04, kVT5300, false, kMilliG, "acc32"},
        {"Modbus03_VT5400_blockA", kModbus03, kVT5400, false, kBlockA, "blockA"},
        {"Modbus04_VT5400_blockA_ext", kModbus04, kVT5400, true, kBlockAExt, "blockA-ext"},
        {"Modbus03_VT5400_acc32", kModbus03, kVT5400, false, kMicroG, "acc32"},
        // Frames cut into many writes decode exactly as whole ones.
        {"Tazu_VT5300_bytes", kTazu68, kVT5300, false, kBlockCExt, nullptr, "bytes"},
        {"Modbus03_VT5400_random", kModbus03, kVT5400, false, kBlockA, nullptr, "random"},
        {"Tazu_VT5100_auto_random", kTazu68, kVT5100, true, kBcd, nullptr, "random"},
        {"Modbus04_VT5300_auto_bytes", kModbus04, kVT5300, true, kBlockB, nullptr, "bytes"},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    return cases;
}

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.name;
}

class SimDecodeTest : public testing::TestWithParam<DecodeCase> {};

// Half a step of rounding, and a little for the single-precision 16-bit fields.
double Tolerance(double resolution) {
    return resolution * 0.51;
}

void CheckValues(const Published& sample, const Resolution& resolution) {
    const MeasurementRecord& record = sample.record;
    const bool device = resolution.fre > 0;
    EXPECT_EQ(sample.freSource, device ? FreSource::Device : FreSource::Estimate);
    for (int axis = 0; axis < 3; ++axis) {
        const double amplitude = kAmplitude[axis];
        EXPECT_LE(std::fabs(record.acc[axis]), amplitude + Tolerance(resolution.acc));
        if (!device) {
            continue;
        }
        const double omega = 2 * kPi * kFrequency[axis];
        EXPECT_NEAR(record.fre[axis], kFrequency[axis], Tolerance(resolution.fre));
        // The sensor sends the RMS velocity and the peak displacement of the sine.
        EXPECT_NEAR(record.vel[axis], amplitude * kGravity / omega / std::sqrt(2.0),
                    Tolerance(resolution.vel));
        EXPECT_NEAR(record.disp[axis], amplitude * kGravity / (omega * omega),
                    Tolerance(resolution.disp));
        if (resolution.extension) {
            EXPECT_NEAR(record.ac[axis], amplitude / std::sqrt(2.0), Tolerance(0.001));
            EXPECT_NEAR(record.vp[axis], amplitude, Tolerance(0.001));
        }
    }
}

// Samples of one sine taken at equal steps T satisfy a[n+1] + a[n-1] = 2 cos(wT) a[n],
// whatever the phase: the stream is the configured sine at the output rate.
void CheckSineSequence(const std::vector<Published>& samples, double accResolution) {
    for (int axis = 0; axis < 3; ++axis) {
        const double twoCos = 2 * std::cos(2 * kPi * kFrequency[axis] / kRate);
        for (size_t n = 1; n + 1 < samples.size(); ++n) {
            const double residual = samples[n + 1].record.acc[axis] +
                                    samples[n - 1].record.acc[axis] -
                                    twoCos * samples[n].record.acc[axis];
            ASSERT_LE(std::fabs(residual), 2.01 * accResolution)
                << "axis " << axis << " sample " << n;
        }
    }
}

// The frames the simulator logged as sent, decoded by the core in one piece each.
std::vector<Published> DecodeLoggedFrames(const std::vector<std::string>& lines,
                                          const DecodeCase& c) {
    CoreReceiver receiver(c.protocol, c.model, 1);
    for (const std::string& line : lines) {
        if (StartsWith(line, "tx ")) {
            const std::vector<uint8_t> bytes = LineBytes(line, "tx ");
            receiver.Feed(bytes.data(), bytes.size());
        }
    }
    return receiver.events.published;
}

TEST_P(SimDecodeTest, CoreDecodesTheConfiguredSignal) {
    const DecodeCase& c = GetParam();
    std::vector<std::string> arguments{"--protocol", kProtocolNames[c.protocol],
                                       "--model",    kModelCodes[c.model],
                                       "--mode",     c.autoMode ? "auto" : "answer",
                                       "--rate",     std::to_string(static_cast<int>(kRate)),
                                       "--signal",   kSignal,
                                       "--chunks",   c.chunks,
                                       "--seed",     "1"};
    if (c.layout != nullptr) {
        arguments.insert(arguments.end(), {"--layout", c.layout});
    }
    SimProcess sim(arguments);
    ASSERT_TRUE(sim.started());
    SensorClient client(c.protocol, c.model, 1);
    ASSERT_TRUE(client.Open(sim.link()));
    const std::vector<Published>& published = client.receiver.events.published;
    if (c.autoMode) {
        ASSERT_TRUE(client.ReadUntil([&] { return published.size() >= 40; }, milliseconds{10000}));
    } else {
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(client.Poll()) << "request " << i;
        }
    }
    client.Close();
    EXPECT_EQ(client.receiver.link.missCount, 0);
    for (const Published& sample : published) {
        CheckValues(sample, c.resolution);
    }
    const std::vector<std::string> lines = sim.LogLines();
    if (c.autoMode && CountLines(lines, "late ") == 0) {
        CheckSineSequence(published, c.resolution.acc);
    }
    // What arrived, in whatever pieces, is what was sent.
    const std::vector<Published> sent = DecodeLoggedFrames(lines, c);
    ASSERT_GE(sent.size(), published.size());
    for (size_t i = 0; i < published.size(); ++i) {
        EXPECT_EQ(std::memcmp(&sent[i].record, &published[i].record, sizeof(MeasurementRecord)), 0)
            << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SimDecodeTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace velmora::simtest
