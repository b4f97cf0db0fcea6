#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "analysis/band.h"
#include "analysis/welch.h"
#include "analysis/window_function.h"

namespace velmora {
namespace {

const double kPi = std::acos(-1.0);
const WindowFunction kAllWindows[] = {WindowFunction::Rectangular, WindowFunction::Hann,
                                      WindowFunction::FlatTop};

std::vector<double> Sine(size_t n, double rate, double frequency, double amplitude,
                         double offset = 0) {
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = offset + amplitude * std::sin(2 * kPi * frequency * i / rate + 0.4);
    }
    return x;
}

size_t PeakBin(const std::vector<double>& values) {
    return std::max_element(values.begin() + 1, values.end()) - values.begin();
}

// The figures the header documents, for a long segment.
TEST(WindowFunctionTest, ScallopingLossAndNoiseBandwidthAreAsDocumented) {
    struct Case {
        WindowFunction window;
        double halfBinResponse;  // the scalloping loss as an amplitude ratio
        double noiseBandwidth;
    };
    const Case cases[] = {{WindowFunction::Rectangular, 0.637, 1.00},
                          {WindowFunction::Hann, 0.849, 1.50},
                          {WindowFunction::FlatTop, 0.999, 3.77}};
    for (const Case& c : cases) {
        EXPECT_NEAR(WindowResponse(c.window, 4096, 0.5), c.halfBinResponse, 5e-4)
            << WindowFunctionName(c.window);
        const std::vector<double> x = Sine(4096, 4096, 100, 1.0);
        EXPECT_NEAR(Periodogram(x.data(), x.size(), 4096, c.window).noiseBandwidth(),
                    c.noiseBandwidth, 5e-3)
            << WindowFunctionName(c.window);
    }
}

TEST(WindowFunctionTest, NamesRoundTripAndUnknownNamesAreRefused) {
    for (const WindowFunction window : kAllWindows) {
        EXPECT_EQ(ParseWindowFunction(WindowFunctionName(window)), window);
    }
    EXPECT_EQ(ParseWindowFunction("boxcar"), WindowFunction::Rectangular);
    EXPECT_FALSE(ParseWindowFunction("Hann"));
    EXPECT_FALSE(ParseWindowFunction("hamming"));
    EXPECT_FALSE(ParseWindowFunction(""));
}

// A sine reads its amplitude at the peak bin on a bin, and its amplitude less the
// window's scalloping loss half a bin off; odd and even lengths alike.
TEST(SpectrumTest, AmplitudeOfASineIsItsAmplitudeWithinTheScallopingLoss) {
    for (const WindowFunction window : kAllWindows) {
        for (const size_t n : {1000, 1024, 777}) {
            const double rate = 1000;
            const double bin = rate / n;
            const std::vector<double> onBin = Sine(n, rate, 60 * bin, 2.5);
            const Spectrum on = Periodogram(onBin.data(), n, rate, window);
            const std::vector<double> amplitudeOn = on.Values(Scaling::Amplitude);
            EXPECT_EQ(PeakBin(amplitudeOn), 60u);
            EXPECT_NEAR(amplitudeOn[60], 2.5, 1e-9) << WindowFunctionName(window) << " " << n;
            EXPECT_NEAR(on.Power(60), 2.5 * 2.5 / 2, 1e-9);

            const std::vector<double> between = Sine(n, rate, 60.5 * bin, 2.5);
            const std::vector<double> amplitudeOff =
                Periodogram(between.data(), n, rate, window).Values(Scaling::Amplitude);
            const double reading = amplitudeOff[PeakBin(amplitudeOff)];
            // The rectangular window's slow side lobes add the tone's mirror at -f.
            const double tolerance = window == WindowFunction::Rectangular ? 5e-3 : 5e-4;
            EXPECT_NEAR(reading / 2.5, WindowResponse(window, n, 0.5), tolerance)
                << WindowFunctionName(window) << " " << n;
        }
    }
}

TEST(SpectrumTest, DcAndNyquistBinsHoldTheirAmplitudeWhole) {
    const size_t n = 64;
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = 0.75 + (i % 2 == 0 ? 0.5 : -0.5);  // offset plus a tone at the Nyquist rate
    }
    const Spectrum spectrum =
        Periodogram(x.data(), n, 100, WindowFunction::Rectangular, Detrend::None);
    EXPECT_NEAR(spectrum.Amplitude(0), 0.75, 1e-12);
    EXPECT_NEAR(spectrum.Amplitude(n / 2), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(spectrum.Frequency(n / 2), 50);
    const Spectrum detrended = Periodogram(x.data(), n, 100, WindowFunction::Rectangular);
    EXPECT_NEAR(detrended.Amplitude(0), 0, 1e-12);
}

TEST(SpectrumTest, NothingToAnalyseGivesAnEmptySpectrum) {
    const std::vector<double> x = Sine(100, 100, 10, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(Periodogram(x.data(), 0, 100, WindowFunction::Hann).empty());
    EXPECT_TRUE(Periodogram(nullptr, 0, 100, WindowFunction::Hann).empty());
    for (const double rate : {0.0, -5.0, nan, std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(Periodogram(x.data(), x.size(), rate, WindowFunction::Hann).empty());
        EXPECT_TRUE(Welch(x.data(), x.size(), rate, SegmentOptions{}).empty());
    }
    EXPECT_TRUE(Welch(x.data(), x.size(), 100, SegmentOptions{0, 0}).empty());
    const Spectrum single = Periodogram(x.data(), 1, 100, WindowFunction::Hann);
    EXPECT_EQ(single.size(), 1u);
    EXPECT_EQ(BandRms(Spectrum{}, 0, 100), 0);
}

// A segment longer than the signal is cut to it, an overlap of a whole segment to one
// sample less: both still give a spectrum, as the window's choices must.
TEST(SpectrumTest, SegmentsLongerThanTheSignalAreCutToIt) {
    const std::vector<double> x = Sine(300, 1000, 100, 1);
    const Spectrum cut = Welch(x.data(), x.size(), 1000, SegmentOptions{4096, 2048});
    const Spectrum whole = Periodogram(x.data(), x.size(), 1000, WindowFunction::Hann);
    ASSERT_EQ(cut.size(), whole.size());
    for (size_t k = 0; k < cut.size(); ++k) {
        EXPECT_DOUBLE_EQ(cut.Power(k), whole.Power(k));
    }
    const SegmentOptions fitted = FitSegments(SegmentOptions{256, 256}, 1000);
    EXPECT_EQ(fitted.overlap, 255u);
    EXPECT_EQ(SegmentCount(fitted, 1000), 745u);
    EXPECT_FALSE(Welch(x.data(), x.size(), 1000, SegmentOptions{100, 100}).empty());
}

// Over all bins, the rectangular window's band RMS is the RMS of the detrended signal.
TEST(BandTest, RectangularBandOverAllBinsIsTheSignalsRms) {
    std::mt19937 random(4);
    std::normal_distribution<double> normal(3.0, 2.0);
    for (const size_t n : {1000, 1024, 777}) {
        std::vector<double> x(n);
        double mean = 0;
        for (double& value : x) {
            value = normal(random);
            mean += value / n;
        }
        double squares = 0;
        for (const double value : x) {
            squares += (value - mean) * (value - mean);
        }
        const Spectrum spectrum = Periodogram(x.data(), n, 500, WindowFunction::Rectangular);
        EXPECT_NEAR(BandRms(spectrum, 0, 250), std::sqrt(squares / n), 1e-12) << n;
    }
}

// Integration divides by 2 pi f inside the band and leaves nothing outside it.
TEST(BandTest, IntegrationGivesVelocityAndDisplacementOfASine) {
    const double rate = 1000;
    const double f = 80;
    const double a = 3.0;
    const std::vector<double> x = Sine(1000, rate, f, a, 1.0);
    for (const WindowFunction window : kAllWindows) {
        const Spectrum acceleration = Periodogram(x.data(), x.size(), rate, window);
        const double rms = a / std::sqrt(2.0);
        EXPECT_NEAR(BandRms(acceleration, 10, 500), rms, 1e-9 * rms);
        // The window spreads the tone over neighbouring bins, each divided by its own
        // frequency: the wider the window, the more that costs.
        const double velocity = BandRms(Integrate(acceleration, 10, 500, 1), 10, 500);
        EXPECT_NEAR(velocity, rms / (2 * kPi * f), 2e-3 * velocity) << WindowFunctionName(window);
        const double displacement = BandRms(Integrate(acceleration, 10, 500, 2), 10, 500);
        EXPECT_NEAR(displacement, rms / std::pow(2 * kPi * f, 2), 5e-3 * displacement)
            << WindowFunctionName(window);
        const Spectrum outside = Integrate(acceleration, 100, 500, 1);
        for (size_t k = 0; outside.Frequency(k) < 100; ++k) {
            ASSERT_EQ(outside.Power(k), 0) << WindowFunctionName(window) << " bin " << k;
        }
    }
}

}  // namespace
}  // namespace velmora
