#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/spectrogram.h"
#include "analysis/welch.h"

namespace velmora {
namespace {

const double kPi = std::acos(-1.0);

// Silence, then a 100 Hz tone: the map shows it from the segments that reach it.
TEST(SpectrogramTest, ATonesStartShowsAtItsTime) {
    const double rate = 1000;
    std::vector<double> x(4000, 0.0);
    for (size_t i = 2000; i < x.size(); ++i) {
        x[i] = std::sin(2 * kPi * 100 * i / rate);
    }
    const SegmentOptions options{200, 100, WindowFunction::Hann, Detrend::Constant};
    const Spectrogram map = MakeSpectrogram(x.data(), x.size(), rate, options, Scaling::Amplitude);
    ASSERT_EQ(map.segments, 39u);
    ASSERT_EQ(map.bins, 101u);
    EXPECT_DOUBLE_EQ(map.binWidth, 5);
    EXPECT_DOUBLE_EQ(map.firstTime, 0.1);
    EXPECT_DOUBLE_EQ(map.timeStep, 0.1);
    for (size_t s = 0; s < map.segments; ++s) {
        const double start = map.firstTime + s * map.timeStep - 0.1;  // the segment's start
        if (start + 0.2 <= 2.0) {
            EXPECT_EQ(map.At(s, 20), 0) << "segment " << s;
        } else if (start >= 2.0) {
            EXPECT_NEAR(map.At(s, 20), 1, 1e-9) << "segment " << s;
        }
    }
}

// Segments asked for too densely are spaced further apart so the map stays bounded;
// each still is the spectrum of its own samples.
TEST(SpectrogramTest, TooManySegmentsAreSpacedOutToFit) {
    std::vector<double> x(100000);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = std::sin(0.001 * i * i / 100.0);  // a sweep
    }
    const SegmentOptions options{64, 63, WindowFunction::Hann, Detrend::Constant};
    const Spectrogram map =
        MakeSpectrogram(x.data(), x.size(), 1000, options, Scaling::Power, 33 * 1000);
    ASSERT_LE(map.segments, 1000u);
    ASSERT_GE(map.segments, 900u);  // whole-sample steps: a little below the bound
    const size_t step = static_cast<size_t>(std::lround(map.timeStep * 1000));
    EXPECT_LE((map.segments - 1) * step + 64, x.size());
    for (const size_t s : {size_t{0}, map.segments / 2, map.segments - 1}) {
        const Spectrum own = Periodogram(x.data() + s * step, 64, 1000, WindowFunction::Hann);
        for (size_t k = 0; k < map.bins; ++k) {
            ASSERT_DOUBLE_EQ(map.At(s, k), own.Power(k)) << "segment " << s << " bin " << k;
        }
    }
    EXPECT_EQ(MakeSpectrogram(x.data(), x.size(), 1000, options, Scaling::Power, 1).segments, 1u);
}

TEST(SpectrogramTest, NothingToMapGivesAnEmptyMap) {
    const std::vector<double> x(100, 1.0);
    EXPECT_EQ(MakeSpectrogram(x.data(), 0, 1000, SegmentOptions{}, Scaling::Amplitude).segments,
              0u);
    EXPECT_TRUE(MakeSpectrogram(x.data(), x.size(), 0, SegmentOptions{}, Scaling::Amplitude)
                    .values.empty());
    // A segment longer than the signal is cut to it: one segment.
    EXPECT_EQ(MakeSpectrogram(x.data(), x.size(), 1000, SegmentOptions{1024, 512}, Scaling::Density)
                  .segments,
              1u);
}

}  // namespace
}  // namespace velmora
