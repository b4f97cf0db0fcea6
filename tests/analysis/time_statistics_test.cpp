/*
 * Checks the figures computed for a block of samples against signals whose answers are known in
 * closed form. Later tests turn to a large offset and to input for which some figures have no
 * value. Those are expected as NaN, not zero, so code that uses them has to test for it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/time_statistics.h"

namespace velmora {
namespace {

const double kPi = std::acos(-1.0);

TEST(TimeStatisticsTest, KnownShapesGiveTheirTextbookFigures) {
    // A sine over whole periods: RMS A/sqrt 2, crest factor sqrt 2, kurtosis 1.5; a
    // square wave: all 1.
    std::vector<double> sine(1000);
    std::vector<double> square(1000);
    for (size_t i = 0; i < sine.size(); ++i) {
        // Five periods of 200 samples each: sample 50 falls on the crest and 150 on the trough, so
        // the peak can be held to 1e-12.
        sine[i] = 2 * std::sin(2 * kPi * 5 * i / 1000.0);
        square[i] = i % 2 == 0 ? 1 : -1;
    }
    const TimeStatistics s = MeasureTimeStatistics(sine.data(), sine.size());
    EXPECT_EQ(s.count, 1000u);
    EXPECT_NEAR(s.rms, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(s.peak, 2, 1e-12);
    EXPECT_NEAR(s.peakToPeak, 4, 1e-12);
    EXPECT_NEAR(s.crestFactor, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(s.kurtosis, 1.5, 1e-12);
    const TimeStatistics q = MeasureTimeStatistics(square.data(), square.size());
    EXPECT_DOUBLE_EQ(q.rms, 1);
    EXPECT_DOUBLE_EQ(q.crestFactor, 1);
    EXPECT_DOUBLE_EQ(q.kurtosis, 1);
    EXPECT_DOUBLE_EQ(q.mean, 0);
}

// The kurtosis is about the mean: a large offset must not drown a small vibration.
TEST(TimeStatisticsTest, KurtosisIgnoresALargeOffset) {
    std::vector<double> x(1000);
    for (size_t i = 0; i < x.size(); ++i) {
        // Near 1e6 neighbouring doubles lie about 1.2e-10 apart, which already rounds a 1e-3
        // vibration; hence the looser tolerance of 1e-6.
        x[i] = 1e6 + 1e-3 * std::sin(2 * kPi * 7 * i / 1000.0);
    }
    EXPECT_NEAR(MeasureTimeStatistics(x.data(), x.size()).kurtosis, 1.5, 1e-6);
}

TEST(TimeStatisticsTest, UndefinedFiguresAreNotANumber) {
    const TimeStatistics none = MeasureTimeStatistics(nullptr, 0);
    EXPECT_EQ(none.count, 0u);
    EXPECT_TRUE(std::isnan(none.rms));
    EXPECT_TRUE(std::isnan(none.kurtosis));
    const std::vector<double> zeros(10, 0.0);
    const TimeStatistics zero = MeasureTimeStatistics(zeros.data(), zeros.size());
    EXPECT_EQ(zero.rms, 0);
    EXPECT_TRUE(std::isnan(zero.crestFactor));
    EXPECT_TRUE(std::isnan(zero.kurtosis));
    // 0.1 has no exact binary form, so a mean taken by summing can miss it by a rounding error.
    // The kurtosis must still be NaN, not a ratio of such errors.
    const std::vector<double> constant(10, 0.1);
    const TimeStatistics flat = MeasureTimeStatistics(constant.data(), constant.size());
    EXPECT_NEAR(flat.crestFactor, 1, 1e-12);
    EXPECT_TRUE(std::isnan(flat.kurtosis));
    // A negative sample shows that the peak is a magnitude: -4 gives 4, while the range of one
    // sample is 0.
    const double one = -4;
    const TimeStatistics single = MeasureTimeStatistics(&one, 1);
    EXPECT_EQ(single.peak, 4);
    EXPECT_EQ(single.peakToPeak, 0);
}

}  // namespace
}  // namespace velmora
