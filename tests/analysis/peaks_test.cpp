#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/peaks.h"
#include "analysis/welch.h"

namespace velmora {
namespace {

const double kPi = std::acos(-1.0);

std::vector<double> Tones(size_t n, double rate, std::vector<std::pair<double, double>> tones) {
    std::vector<double> x(n, 0.0);
    double phase = 0.2;
    for (const auto& [frequency, amplitude] : tones) {
        for (size_t i = 0; i < n; ++i) {
            x[i] += amplitude * std::sin(2 * kPi * frequency * i / rate + phase);
        }
        phase += 1.3;
    }
    return x;
}

// A lone tone anywhere between two bins: frequency and amplitude come back, the
// scalloping loss taken out, for every window.
TEST(PeaksTest, InterpolationOnTheWindowsShapeFindsALoneTone) {
    struct Case {
        WindowFunction window;
        double frequencyBins;  // tolerance, in bins
        double amplitude;      // tolerance, relative
    };
    // The rectangular window's slow side lobes carry the tone's mirror image at -f
    // into the peak's bins: its figures are the loosest.
    const Case cases[] = {{WindowFunction::Rectangular, 2e-3, 2e-3},
                          {WindowFunction::Hann, 1e-5, 1e-5},
                          {WindowFunction::FlatTop, 1e-3, 1e-5}};
    const double rate = 1000;
    const size_t n = 1000;
    for (const Case& c : cases) {
        for (const double offset : {0.0, 0.13, 0.37, 0.5, 0.71, 0.95}) {
            const double frequency = 100 + offset;  // 1 Hz bins
            const std::vector<double> x = Tones(n, rate, {{frequency, 1.5}});
            const std::vector<SpectralPeak> peaks =
                FindPeaks(Periodogram(x.data(), n, rate, c.window), 1);
            ASSERT_EQ(peaks.size(), 1u);
            EXPECT_NEAR(peaks[0].frequency, frequency, c.frequencyBins)
                << WindowFunctionName(c.window) << " offset " << offset;
            EXPECT_NEAR(peaks[0].amplitude, 1.5, 1.5 * c.amplitude)
                << WindowFunctionName(c.window) << " offset " << offset;
        }
    }
}

TEST(PeaksTest, TwoTonesComeHighestFirstAndFewerPeaksThanAsked) {
    const std::vector<double> x = Tones(2048, 2048, {{300.25, 0.2}, {41.6, 0.9}});
    const Spectrum spectrum = Periodogram(x.data(), x.size(), 2048, WindowFunction::Hann);
    const std::vector<SpectralPeak> peaks = FindPeaks(spectrum, 2);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0].frequency, 41.6, 1e-3);
    EXPECT_NEAR(peaks[0].amplitude, 0.9, 1e-3);
    EXPECT_NEAR(peaks[1].frequency, 300.25, 1e-3);
    EXPECT_NEAR(peaks[1].amplitude, 0.2, 1e-3);
    // Asking for more peaks than there are gives those there are, highest first.
    const std::vector<SpectralPeak> all = FindPeaks(spectrum, 100000);
    EXPECT_GE(all.size(), 2u);
    EXPECT_LT(all.size(), spectrum.size() / 2);
    for (size_t i = 1; i < all.size(); ++i) {
        EXPECT_GE(all[i - 1].amplitude, all[i].amplitude);
    }
}

TEST(PeaksTest, FlatSpectraAndTheTopBinsBehave) {
    const std::vector<double> zero(512, 0.0);
    EXPECT_TRUE(
        FindPeaks(Periodogram(zero.data(), zero.size(), 100, WindowFunction::Hann), 5).empty());
    EXPECT_TRUE(FindPeaks(Spectrum{}, 5).empty());
    const std::vector<double> tone = Tones(512, 100, {{20, 1}});
    EXPECT_TRUE(
        FindPeaks(Periodogram(tone.data(), tone.size(), 100, WindowFunction::Hann), 0).empty());
    // A tone at the Nyquist rate peaks in the last bin.
    std::vector<double> nyquist(512);
    for (size_t i = 0; i < nyquist.size(); ++i) {
        nyquist[i] = i % 2 == 0 ? 1 : -1;
    }
    const std::vector<SpectralPeak> top =
        FindPeaks(Periodogram(nyquist.data(), nyquist.size(), 100, WindowFunction::Rectangular), 1);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_NEAR(top[0].frequency, 50, 1e-9);
    EXPECT_NEAR(top[0].amplitude, 1, 1e-9);
}

// Welch's average keeps the ratios of a steady tone, so the same interpolation holds.
TEST(PeaksTest, InterpolationWorksOnWelchAverages) {
    const std::vector<double> x = Tones(20000, 1000, {{123.4, 0.8}});
    const Spectrum spectrum =
        Welch(x.data(), x.size(), 1000, SegmentOptions{1000, 500, WindowFunction::Hann});
    const std::vector<SpectralPeak> peaks = FindPeaks(spectrum, 1);
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_NEAR(peaks[0].frequency, 123.4, 1e-3);
    EXPECT_NEAR(peaks[0].amplitude, 0.8, 1e-3);
}

}  // namespace
}  // namespace velmora
