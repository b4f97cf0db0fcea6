// Our spectra, band values and statistics against scipy's and numpy's on the same arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/band.h"
#include "analysis/spectrogram.h"
#include "analysis/time_statistics.h"
#include "analysis/welch.h"
#include "scipy_reference.h"

namespace velmora {
namespace {

const double kPi = std::acos(-1.0);
// Both sides must use the same rate: it shapes the tones, goes to the reference with each signal
// and scales our own spectra.
constexpr double kRate = 1000.0;

// The name registers the samples with the reference and opens the arguments of each request, so it
// has to be unique. SignalNamed would return only the first of two equal names.
struct Signal {
    std::string name;
    std::vector<double> samples;
};

std::vector<double> Tones(size_t n, double offset, std::vector<std::pair<double, double>> tones) {
    std::vector<double> x(n, offset);
    for (size_t i = 0; i < n; ++i) {
        // Restarted for each sample, so that a tone keeps one phase throughout: 0.3 for the first,
        // 1.4 for the second. Set outside the loop it would drift from sample to sample.
        double phase = 0.3;
        for (const auto& [frequency, amplitude] : tones) {
            x[i] += amplitude * std::sin(2 * kPi * frequency * i / kRate + phase);
            phase += 1.1;
        }
    }
    return x;
}

// The reference receives these very samples, so the tests do not depend on which numbers the
// standard library's distribution draws.
std::vector<double> Noise(size_t n, unsigned seed) {
    std::mt19937_64 random(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> x(n);
    for (double& value : x) {
        value = normal(random);
    }
    return x;
}

// The cases: on and between bins, two tones, white noise, a DC offset, odd and
// non-power-of-two lengths.
const std::vector<Signal>& Signals() {
    // Built once, on the first call, and kept until the program ends. References into the list
    // therefore stay valid, and all tests see the same arrays.
    static const std::vector<Signal> kSignals = [] {
        std::vector<Signal> signals;
        // Bins are 1000 / 1024 Hz apart, so this tone sits exactly on bin 64, at 62.5 Hz. The next
        // one, at bin 64.5, lies halfway between two bins, where leakage is greatest.
        signals.push_back({"sine_on_bin", Tones(1024, 0, {{64 * kRate / 1024, 1.0}})});
        signals.push_back({"sine_between_bins", Tones(1024, 0, {{64.5 * kRate / 1024, 2.0}})});
        signals.push_back({"two_tones", Tones(1000, 0, {{40, 0.7}, {123.4, 0.2}})});
        signals.push_back({"white_noise", Noise(4096, 7)});
        // An odd length has no bin at the Nyquist frequency, which changes which bins of a
        // one-sided spectrum are doubled.
        signals.push_back({"dc_offset", Tones(777, 1.5, {{50.3, 0.3}})});
        std::vector<double> mixed = Noise(5000, 9);
        const std::vector<double> tones = Tones(5000, 0.2, {{37.5, 2.0}, {211.0, 0.5}});
        for (size_t i = 0; i < mixed.size(); ++i) {
            mixed[i] = 0.1 * mixed[i] + tones[i];
        }
        signals.push_back({"noisy_tones", mixed});
        return signals;
    }();
    return kSignals;
}

const Signal& SignalNamed(const std::string& name) {
    for (const Signal& signal : Signals()) {
        if (signal.name == name) {
            return signal;
        }
    }
    // A mistyped name ends the test with an exception instead of quietly checking another signal.
    throw std::invalid_argument(name);
}

struct WindowCase {
    WindowFunction window;
    const char* scipyName;
};
// Later tests pick windows by index (0 rectangular, 1 Hann, 2 flat top), so a new one belongs at
// the end.
const WindowCase kWindows[] = {{WindowFunction::Rectangular, "boxcar"},
                               {WindowFunction::Hann, "hann"},
                               {WindowFunction::FlatTop, "flattop"}};

struct ScalingCase {
    Scaling scaling;
    const char* scipyName;
};
// Amplitude is absent because scipy's periodogram and welch offer only these two scalings; it is
// compared separately, with the transform itself and with the spectrogram's magnitude.
const ScalingCase kPowerScalings[] = {{Scaling::Power, "spectrum"}, {Scaling::Density, "density"}};

const char* DetrendName(Detrend detrend) {
    return detrend == Detrend::Constant ? "constant" : "none";
}

// Agreement within 1e-6 of the reference value; near zero (below a millionth of the
// largest reference value) within 1e-6 of that millionth.
void ExpectMatches(const std::vector<double>& ours, const std::vector<double>& reference,
                   const std::string& what) {
    // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test goes
    // on to its next check.
    ASSERT_EQ(ours.size(), reference.size()) << what;
    double largest = 0;
    for (const double value : reference) {
        largest = std::max(largest, std::abs(value));
    }
    for (size_t k = 0; k < ours.size(); ++k) {
        // With a largest value of 2 the floor is 2e-6: a reference of 0.5 allows a difference of
        // 5e-7, while one of 1e-9 allows 2e-12 instead of 1e-15, which rounding alone could
        // exceed. If the whole reference is zero, ours must be exactly zero.
        const double scale = std::max(std::abs(reference[k]), 1e-6 * largest);
        ASSERT_LE(std::abs(ours[k] - reference[k]), 1e-6 * scale)
            << what << " at " << k << ": ours " << ours[k] << ", reference " << reference[k];
    }
}

// Has no floor near zero, unlike ExpectMatches: a reference of 0 would demand an exact 0.
void ExpectNumberMatches(double ours, double reference, const std::string& what) {
    EXPECT_LE(std::abs(ours - reference), 1e-6 * std::abs(reference))
        << what << ": ours " << ours << ", reference " << reference;
}

// Every test of this file asks the reference for everything once and checks its part.
class ScipyMatchTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so the signals are registered anew each time,
    // before the test makes its first request.
    void SetUp() override {
        for (const Signal& signal : Signals()) {
            reference_.AddSignal(signal.name, signal.samples, kRate);
        }
    }

    // Call it once, after the last Request and before the first Result. That is why each test
    // first collects its checks with our values, and compares them only in a second loop.
    void RunReference() { ASSERT_TRUE(reference_.Run()) << reference_.error(); }

    test::ScipyReference reference_;
};

// Covers 6 signals, 3 windows, 2 detrends and 2 scalings: 72 checks served by a single run.
TEST_F(ScipyMatchTest, PeriodogramMatchesScipyForEveryWindowScalingAndDetrend) {
    struct Check {
        std::string id, what;
        Spectrum spectrum;
        Scaling scaling;
    };
    std::vector<Check> checks;
    for (const Signal& signal : Signals()) {
        for (const WindowCase& window : kWindows) {
            for (const Detrend detrend : {Detrend::Constant, Detrend::None}) {
                // One spectrum serves both scalings, because the scaling is applied only when
                // Values is called.
                const Spectrum spectrum = Periodogram(signal.samples.data(), signal.samples.size(),
                                                      kRate, window.window, detrend);
                for (const ScalingCase& scaling : kPowerScalings) {
                    const std::string arguments = signal.name + " " + window.scipyName + " " +
                                                  scaling.scipyName + " " + DetrendName(detrend);
                    checks.push_back({reference_.Request("periodogram", arguments),
                                      "periodogram " + arguments, spectrum, scaling.scaling});
                }
            }
        }
    }
    RunReference();
    for (const Check& check : checks) {
        const auto result = reference_.Result(check.id);
        // Two rows come back, the frequencies and then the values. The frequencies are compared as
        // well, since correct values on a wrong axis would otherwise pass.
        ASSERT_EQ(result.size(), 2u) << check.what;
        ExpectMatches(check.spectrum.Frequencies(), result[0], check.what + " frequencies");
        ExpectMatches(check.spectrum.Values(check.scaling), result[1], check.what);
    }
}

// Here the reference answers with a single row, the amplitudes, so there is no frequency axis to
// compare.
TEST_F(ScipyMatchTest, AmplitudeSpectrumMatchesNumpyTransform) {
    struct Check {
        std::string id, what;
        std::vector<double> amplitude;
    };
    std::vector<Check> checks;
    for (const Signal& signal : Signals()) {
        for (const WindowCase& window : kWindows) {
            for (const Detrend detrend : {Detrend::Constant, Detrend::None}) {
                const std::string arguments =
                    signal.name + " " + window.scipyName + " " + DetrendName(detrend);
                checks.push_back({reference_.Request("amplitude", arguments),
                                  "amplitude " + arguments,
                                  Periodogram(signal.samples.data(), signal.samples.size(), kRate,
                                              window.window, detrend)
                                      .Values(Scaling::Amplitude)});
            }
        }
    }
    RunReference();
    for (const Check& check : checks) {
        const auto result = reference_.Result(check.id);
        ASSERT_EQ(result.size(), 1u) << check.what;
        ExpectMatches(check.amplitude, result[0], check.what);
    }
}

TEST_F(ScipyMatchTest, WelchMatchesScipyForEveryWindowScalingAndSegmenting) {
    struct Segmenting {
        size_t length, overlap;
    };
    // Power-of-two halves, and an odd overlap of a length that is not a power of two.
    const Segmenting segmentings[] = {{256, 128}, {100, 33}};
    struct Check {
        std::string id, what;
        Spectrum spectrum;
        Scaling scaling;
    };
    std::vector<Check> checks;
    for (const Signal& signal : Signals()) {
        for (const WindowCase& window : kWindows) {
            for (const Segmenting& segmenting : segmentings) {
                const SegmentOptions options{segmenting.length, segmenting.overlap, window.window,
                                             Detrend::Constant};
                // Segments start length minus overlap apart. For 777 samples, 256 with overlap 128
                // gives five whole segments that end at sample 768; scipy drops the remaining
                // nine, and a match requires the same of ours.
                const Spectrum spectrum =
                    Welch(signal.samples.data(), signal.samples.size(), kRate, options);
                for (const ScalingCase& scaling : kPowerScalings) {
                    const std::string arguments = signal.name + " " + window.scipyName + " " +
                                                  std::to_string(segmenting.length) + " " +
                                                  std::to_string(segmenting.overlap) + " " +
                                                  scaling.scipyName + " constant";
                    // The word "constant" here repeats Detrend::Constant in the options above; the
                    // two have to change together.
                    checks.push_back({reference_.Request("welch", arguments), "welch " + arguments,
                                      spectrum, scaling.scaling});
                }
            }
        }
    }
    RunReference();
    for (const Check& check : checks) {
        const auto result = reference_.Result(check.id);
        ASSERT_EQ(result.size(), 2u) << check.what;
        ExpectMatches(check.spectrum.Frequencies(), result[0], check.what + " frequencies");
        ExpectMatches(check.spectrum.Values(check.scaling), result[1], check.what);
    }
}

TEST_F(ScipyMatchTest, SpectrogramMatchesScipyInPowerDensityAndMagnitude) {
    struct Case {
        const char* signal;
        WindowCase window;
        size_t length, overlap;
        Scaling scaling;
        const char* scipyMode;  // "psd" with scaling, or "magnitude"
        const char* scipyScaling;
    };
    // Lengths 256, 100 and 1000 are even and have a Nyquist bin; 155 is odd and has none, so the
    // magnitude correction below is exercised both ways. The row with overlap 0 covers segments
    // that merely touch.
    const Case cases[] = {
        {"noisy_tones", kWindows[1], 256, 128, Scaling::Power, "psd", "spectrum"},
        {"noisy_tones", kWindows[1], 256, 128, Scaling::Density, "psd", "density"},
        {"noisy_tones", kWindows[1], 256, 128, Scaling::Amplitude, "magnitude", "spectrum"},
        {"noisy_tones", kWindows[2], 100, 25, Scaling::Density, "psd", "density"},
        {"white_noise", kWindows[0], 1000, 0, Scaling::Amplitude, "magnitude", "spectrum"},
        {"dc_offset", kWindows[1], 155, 77, Scaling::Amplitude, "magnitude", "spectrum"},
    };
    struct Check {
        std::string id, what;
        Spectrogram map;
        bool magnitude;
    };
    std::vector<Check> checks;
    for (const Case& c : cases) {
        const Signal& signal = SignalNamed(c.signal);
        const SegmentOptions options{c.length, c.overlap, c.window.window, Detrend::Constant};
        const std::string arguments = std::string(c.signal) + " " + c.window.scipyName + " " +
                                      std::to_string(c.length) + " " + std::to_string(c.overlap) +
                                      " " + c.scipyMode + " " + c.scipyScaling + " constant";
        checks.push_back({reference_.Request("spectrogram", arguments), "spectrogram " + arguments,
                          MakeSpectrogram(signal.samples.data(), signal.samples.size(), kRate,
                                          options, c.scaling),
                          std::string(c.scipyMode) == "magnitude"});
    }
    RunReference();
    for (const Check& check : checks) {
        const auto result = reference_.Result(check.id);
        // The reference returns the frequencies, the times and then one row per segment, so this
        // also checks that both sides cut the signal into the same number of segments.
        ASSERT_EQ(result.size(), 2 + check.map.segments) << check.what;
        std::vector<double> frequencies, times;
        for (size_t k = 0; k < check.map.bins; ++k) {
            frequencies.push_back(k * check.map.binWidth);
        }
        for (size_t s = 0; s < check.map.segments; ++s) {
            // scipy puts a segment's time at its centre: for 256 samples with overlap 128 at 1000
            // Hz the first is 0.128 s, and the step is also 0.128 s.
            times.push_back(check.map.firstTime + s * check.map.timeStep);
        }
        ExpectMatches(frequencies, result[0], check.what + " frequencies");
        ExpectMatches(times, result[1], check.what + " times");
        // Relative to the largest value of the whole map, as a colour scale shows it.
        std::vector<double> reference;
        for (size_t s = 0; s < check.map.segments; ++s) {
            std::vector<double> row = result[2 + s];
            // scipy's magnitude is one-sided without the doubling: our amplitude is twice
            // it except at 0 Hz and at the Nyquist bin of an even segment.
            const size_t length = check.map.segmentLength;
            // The magnitude flag in the loop condition leaves power and density rows as they are.
            // With 256 samples, bins 0 and 128 keep their value and the others double; with 155,
            // 2k is never equal to the length, so only bin 0 is kept.
            for (size_t k = 0; check.magnitude && k < row.size(); ++k) {
                const bool whole = k == 0 || (length % 2 == 0 && 2 * k == length);
                row[k] *= whole ? 1 : 2;
            }
            // Rows are joined segment after segment, the layout of the map's values: all bins of
            // the first segment, then all of the second.
            reference.insert(reference.end(), row.begin(), row.end());
        }
        ExpectMatches(check.map.values, reference, check.what);
    }
}

TEST_F(ScipyMatchTest, BandRmsAndIntegrationMatchTheDensityPeriodogram) {
    struct Check {
        std::string id, what;
        double ours;
    };
    std::vector<Check> checks;
    for (const char* name : {"two_tones", "white_noise", "dc_offset", "noisy_tones"}) {
        const Signal& signal = SignalNamed(name);
        for (const WindowCase& window : {kWindows[0], kWindows[1]}) {
            const Spectrum acceleration =
                Periodogram(signal.samples.data(), signal.samples.size(), kRate, window.window);
            // Zero integrations check the band RMS by itself, so a mismatch that appears only at 1
            // or 2 points to the integration.
            for (int times = 0; times <= 2; ++times) {
                // Integrating a spectrum divides by 2 pi f, so the band has to start above 0 Hz.
                // It also has to end within the 500 Hz that this rate can hold.
                const double low = 10;
                const double high = 400;
                const double ours = BandRms(Integrate(acceleration, low, high, times), low, high);
                // The text "10 400" repeats low and high for the reference; changing one without
                // the other compares different bands.
                const std::string arguments =
                    std::string(name) + " " + window.scipyName + " 10 400 " + std::to_string(times);
                checks.push_back(
                    {reference_.Request("bandrms", arguments), "band RMS " + arguments, ours});
            }
        }
    }
    RunReference();
    for (const Check& check : checks) {
        const auto result = reference_.Result(check.id);
        ASSERT_EQ(result.size(), 1u) << check.what;
        ExpectNumberMatches(check.ours, result[0][0], check.what);
    }
}

TEST_F(ScipyMatchTest, TimeStatisticsMatchNumpyAndScipyStats) {
    // Pairs each request's id with our statistics, which are measured before the run and compared
    // after it.
    std::vector<std::pair<std::string, TimeStatistics>> checks;
    for (const Signal& signal : Signals()) {
        checks.emplace_back(reference_.Request("stats", signal.name),
                            MeasureTimeStatistics(signal.samples.data(), signal.samples.size()));
    }
    RunReference();
    for (const auto& [id, stats] : checks) {
        const auto result = reference_.Result(id);
        ASSERT_EQ(result.size(), 1u);
        // The five numbers are told apart by position alone: RMS, peak, peak to peak, crest
        // factor, kurtosis. The reference has to keep that order.
        ASSERT_EQ(result[0].size(), 5u);
        ExpectNumberMatches(stats.rms, result[0][0], id + " rms");
        ExpectNumberMatches(stats.peak, result[0][1], id + " peak");
        ExpectNumberMatches(stats.peakToPeak, result[0][2], id + " peak to peak");
        ExpectNumberMatches(stats.crestFactor, result[0][3], id + " crest factor");
        ExpectNumberMatches(stats.kurtosis, result[0][4], id + " kurtosis");
    }
}

}  // namespace
}  // namespace velmora
