/*
 * Feeds synthetic sine accelerations in g to the analyzer and compares the velocity it reports
 * with the closed-form value for that sine. Acceleration builds the samples and SineVelocity gives
 * the expected RMS in mm/s, so the tests need no recorded data. Together they pin down the span
 * that is analysed (the newest second), the band that follows the sample rate, and the status
 * returned when no velocity can be given. An analyzer holds its plan between calls, so some tests
 * reuse one across rates and input lengths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analysis/axis_condition.h"
#include "analysis/severity.h"

namespace velmora {
namespace {

const double kPi = std::acos(-1.0);

// `seconds` of a sine of `amplitude` g at `frequency` Hz on an offset, at `rate` Hz.
std::vector<double> Acceleration(double rate, double seconds, double frequency, double amplitude,
                                 double offset = 0) {
    // Rounded, not truncated, so that a product such as 999.9999 still gives the full 1000
    // samples; one sample short of a second would change the status under test.
    std::vector<double> x(static_cast<size_t>(std::lround(rate * seconds)));
    for (size_t i = 0; i < x.size(); ++i) {
        // The phase of 0.7 rad keeps the sine from starting at a zero crossing, so no result leans
        // on a special alignment.
        x[i] = offset + amplitude * std::sin(2 * kPi * frequency * i / rate + 0.7);
    }
    return x;
}

// The velocity RMS of a sine of a g at f Hz: 9806.65 a / (2 pi f) / sqrt 2 mm/s.
double SineVelocity(double amplitude, double frequency) {
    // 9806.65 turns g into mm/s², dividing by 2 pi f integrates a sine once, and the square root
    // of 2 turns its peak into RMS. For 0.1 g at 50 Hz: 980.665 / 314.16 / 1.414 = 2.207 mm/s.
    return 9806.65 * amplitude / (2 * kPi * frequency) / std::sqrt(2.0);
}

// Both amplitudes use a 50 Hz tone, so velocity scales with amplitude alone: a tenth of the g
// gives a tenth of 22.07 mm/s. The zones then show that one velocity is judged differently by
// machine group: 2.207 is B for one profile and A for the other.
TEST(AxisConditionTest, WorkedExamplesGiveTheirVelocityAndZones) {
    struct Case {
        double amplitude;
        double velocity;  // mm/s, as the worked examples state it
        char groupTwoRigid, groupOneFlexible;
    };
    const Case cases[] = {{1.0, 22.07, 'D', 'D'}, {0.1, 2.207, 'B', 'A'}};
    for (const Case& c : cases) {
        // 997 is prime, so a one-second window of that length cannot be split into smaller equal
        // transforms.
        for (const double rate : {1000.0, 200.0, 997.0}) {
            const std::vector<double> x = Acceleration(rate, 2, 50, c.amplitude);
            ConditionAnalyzer analyzer;
            const AxisCondition condition = analyzer.Analyze(x.data(), x.size(), rate);
            ASSERT_EQ(condition.status, VelocityStatus::Computed);
            ASSERT_TRUE(condition.velocityRms);
            EXPECT_NEAR(*condition.velocityRms, c.velocity, 0.0005 * c.velocity)
                << c.amplitude << " g at rate " << rate;
            EXPECT_EQ(ZoneLetter(ZoneOf(*FindSeverityProfile("iso20816-3-group2-rigid"),
                                        *condition.velocityRms)),
                      c.groupTwoRigid);
            EXPECT_EQ(ZoneLetter(ZoneOf(*FindSeverityProfile("iso20816-3-group1-flexible"),
                                        *condition.velocityRms)),
                      c.groupOneFlexible);
            if (c.amplitude == 1.0) {
                for (const SeverityProfile& profile : SeverityProfiles()) {
                    EXPECT_EQ(ZoneOf(profile, *condition.velocityRms), Zone::D) << profile.name;
                }
            }
        }
    }
}

// Gravity on the axis and tones between bins change nothing but what they should.
TEST(AxisConditionTest, OffsetAndOffBinTonesAreJudgedOnTheVibration) {
    ConditionAnalyzer analyzer;
    // 1500 samples with a 1 g offset. The newest second holds 73.4 cycles, so the tone falls
    // between the 1 Hz bins, and the expected peak of 0.5 holds only if the offset is removed
    // first.
    const std::vector<double> x = Acceleration(1000, 1.5, 73.4, 0.5, 1.0);
    const AxisCondition c = analyzer.Analyze(x.data(), x.size(), 1000);
    ASSERT_TRUE(c.velocityRms);
    EXPECT_NEAR(*c.velocityRms, SineVelocity(0.5, 73.4), 0.002 * SineVelocity(0.5, 73.4));
    EXPECT_NEAR(c.accelerationRms, 0.5 / std::sqrt(2.0), 0.002);
    EXPECT_NEAR(c.accelerationPeak, 0.5, 0.002);
    EXPECT_NEAR(c.dominantFrequency, 73.4, 0.01);
    EXPECT_EQ(c.samples, 1000u);
}

TEST(AxisConditionTest, TheBandFollowsTheRate) {
    struct Case {
        double rate;
        double high;
    };
    // The upper edge is half the rate until it reaches 1000 Hz: 2000 Hz just gets there and 4000
    // Hz stays there. The 20 Hz tone fits even the narrowest band, 10 to 25 Hz.
    for (const Case& c :
         {Case{50, 25}, Case{200, 100}, Case{1000, 500}, Case{2000, 1000}, Case{4000, 1000}}) {
        const std::vector<double> x = Acceleration(c.rate, 1, 20, 0.2);
        ConditionAnalyzer analyzer;
        const AxisCondition condition = analyzer.Analyze(x.data(), x.size(), c.rate);
        ASSERT_EQ(condition.status, VelocityStatus::Computed) << c.rate;
        EXPECT_EQ(condition.bandLow, 10);
        EXPECT_EQ(condition.bandHigh, c.high);
        EXPECT_NEAR(*condition.velocityRms, SineVelocity(0.2, 20), 0.002 * SineVelocity(0.2, 20))
            << c.rate;
    }
    // A tone below the band leaves next to nothing in it.
    const std::vector<double> slow = Acceleration(1000, 1, 3, 1.0);
    ConditionAnalyzer analyzer;
    // Without the 10 Hz lower edge this 1 g tone at 3 Hz would read about 368 mm/s.
    EXPECT_LT(*analyzer.Analyze(slow.data(), slow.size(), 1000).velocityRms, 1e-6);
}

TEST(AxisConditionTest, TooLowARateOrTooFewSamplesGiveNoVelocity) {
    ConditionAnalyzer analyzer;
    // 25 Hz: the acceleration is judged, the velocity is not.
    const std::vector<double> slow = Acceleration(25, 2, 3, 0.3);
    const AxisCondition low = analyzer.Analyze(slow.data(), slow.size(), 25);
    EXPECT_EQ(low.status, VelocityStatus::RateTooLow);
    EXPECT_FALSE(low.velocityRms);
    EXPECT_EQ(low.samples, 25u);
    EXPECT_NEAR(low.accelerationPeak, 0.3, 0.03);
    EXPECT_NEAR(low.dominantFrequency, 3, 0.05);
    // The 50 samples are enough for a second at 49.4 Hz, so the rate alone causes this status.
    // Together with the 50 Hz case of the band test it places the limit between 49.4 and 50 Hz.
    EXPECT_EQ(analyzer.Analyze(slow.data(), slow.size(), 49.4).status, VelocityStatus::RateTooLow);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Unlike 25 Hz, these rates leave nothing to judge, not even the acceleration, hence zero
    // samples.
    for (const double rate : {0.0, -1000.0, 1.0, nan}) {
        const AxisCondition none = analyzer.Analyze(slow.data(), slow.size(), rate);
        EXPECT_EQ(none.status, VelocityStatus::RateTooLow) << rate;
        EXPECT_EQ(none.samples, 0u);
        EXPECT_FALSE(none.velocityRms);
    }
    // At start-up less than a second is there.
    const std::vector<double> start = Acceleration(1000, 0.5, 50, 1);
    const AxisCondition early = analyzer.Analyze(start.data(), start.size(), 1000);
    EXPECT_EQ(early.status, VelocityStatus::NotEnoughSamples);
    EXPECT_EQ(early.samples, 0u);
    EXPECT_EQ(analyzer.Analyze(nullptr, 0, 1000).status, VelocityStatus::NotEnoughSamples);
}

// Only the newest second counts: a loud past does not colour a quiet present.
TEST(AxisConditionTest, OnlyTheLastSecondIsAnalysed) {
    std::vector<double> x = Acceleration(500, 1, 50, 1.0);
    const std::vector<double> quiet = Acceleration(500, 1, 50, 0.01);
    // The loud second is 100 times the quiet one, so even a small share of it would break the 0.1
    // % tolerance.
    x.insert(x.end(), quiet.begin(), quiet.end());
    ConditionAnalyzer analyzer;
    const AxisCondition c = analyzer.Analyze(x.data(), x.size(), 500);
    EXPECT_NEAR(*c.velocityRms, SineVelocity(0.01, 50), 0.001 * SineVelocity(0.01, 50));
    // The same analyzer again at another rate plans anew.
    const std::vector<double> y = Acceleration(1000, 1, 50, 1.0);
    EXPECT_NEAR(*analyzer.Analyze(y.data(), y.size(), 1000).velocityRms, 22.07, 0.01);
}

}  // namespace
}  // namespace velmora
