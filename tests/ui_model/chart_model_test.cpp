#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "ui/chart_model.h"

namespace velmora {
namespace {

using Texts = std::array<std::string, 4>;

TEST(ChartModelTest, ReadoutTexts) {
    struct Case {
        const char* name;
        ReadoutInput input;
        Texts texts;
    } cases[] = {
        // Cross-hair at 2 s and 0.25 g, vertical ruler at 0.1 s.
        {"TimeView",
         {2, 0.25, 0.1, 0.1, KeyUnit::Seconds, true},
         {"xPos:2.000s", "yPos:0.250g", "xDiff:1.900s", "yDiff:0.150g"}},
        {"Spectrum",
         {12.5, 0.8, 5, 0, KeyUnit::Hertz, true},
         {"xPos:12.500Hz", "yPos:0.800g", "xDiff:7.500Hz", "yDiff:0.800g"}},
        {"MetresPerSecondSquared",
         {999.999, -156.906, 0, 0, KeyUnit::Hertz, false},
         {"xPos:999.999Hz", "yPos:-156.906m/s2", "xDiff:999.999Hz", "yDiff:156.906m/s2"}},
        {"Untouched",
         {0, 0, 0, 0, KeyUnit::Seconds, true},
         {"xPos:0.000s", "yPos:0.000g", "xDiff:0.000s", "yDiff:0.000g"}},
        {"Negative",
         {-3, -0.5, 5, 0.25, KeyUnit::Hertz, true},
         {"xPos:-3.000Hz", "yPos:-0.500g", "xDiff:8.000Hz", "yDiff:0.750g"}},
        // No measured rate: the axis counts samples, which have no time yet.
        {"NoRate",
         {100, 0.25, 5, 0, KeyUnit::Count, true},
         {"xPos:---s", "yPos:0.250g", "xDiff:---s", "yDiff:0.250g"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadoutTexts(c.input), c.texts) << c.name;
    }
}

// The trend view: local time of day and durations across days, velocities in mm/s.
TEST(ChartModelTest, TrendReadoutsInLocalTimeAndMillimetresPerSecond) {
    const char* previous = std::getenv("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("TZ", "CST-8", 1);
    tzset();
    // 15 December 2026 10:00:01 UTC is 18:00:01 eight hours east.
    const double at = 1797328801;
    EXPECT_EQ(ReadoutTexts({at, 22.07, at - 300, 2.8, KeyUnit::Clock, true}),
              (Texts{"xPos:18:00:01", "yPos:22.070mm/s", "xDiff:0:05:00", "yDiff:19.270mm/s"}));
    // A ruler a week away: the hours go on past a day; the unit of the samples plays no part.
    EXPECT_EQ(ReadoutTexts({at, 0.5, at + 7 * 86400 + 61, 0, KeyUnit::Clock, false}),
              (Texts{"xPos:18:00:01", "yPos:0.500mm/s", "xDiff:168:01:01", "yDiff:0.500mm/s"}));
    if (previous != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    EXPECT_EQ(BottomAxisTitle(KeyUnit::Clock), "Time");
    EXPECT_EQ(TrendAxisTitle(), "Velocity (mm/s RMS)");
}

TEST(ChartModelTest, AxisTitlesAndTimeKeys) {
    EXPECT_EQ(BottomAxisTitle(KeyUnit::Count), "Count");
    EXPECT_EQ(BottomAxisTitle(KeyUnit::Seconds), "Time (s)");
    EXPECT_EQ(BottomAxisTitle(KeyUnit::Hertz), "Frequency (Hz)");
    // A position stays on its sample: sample 400 is 2 s at 200 Hz, 0.4 s at 1000 Hz.
    EXPECT_DOUBLE_EQ(RescaleTimeKey(400, 0, 200), 2.0);
    EXPECT_DOUBLE_EQ(RescaleTimeKey(2.0, 200, 1000), 0.4);
    EXPECT_DOUBLE_EQ(RescaleTimeKey(0.4, 1000, 0), 400);
    EXPECT_DOUBLE_EQ(RescaleTimeKey(7, 0, 0), 7);
}

TEST(ChartModelTest, PointLabelTextUsesStreamDefaults) {
    const std::string blanks(18, ' ');
    EXPECT_EQ(PointLabelText(0.5), blanks + "Y=0.5");
    EXPECT_EQ(PointLabelText(1e-05), blanks + "Y=1e-05");
    EXPECT_EQ(PointLabelText(0.9812345), blanks + "Y=0.981235");
    EXPECT_EQ(PointLabelText(-123456789.0), blanks + "Y=-1.23457e+08");
}

TEST(ChartModelTest, PictureFileNameInLocalTime) {
    const char* previous = std::getenv("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // 7 March 2024 14:25:01 UTC.
    EXPECT_EQ(PictureFileName("VT5200", 1709821501), "VT5200_Wave_shape_20240307142501.png");
    EXPECT_EQ(PictureFileName("", 1709821501), "_Wave_shape_20240307142501.png");
    EXPECT_EQ(PictureFileName("VT5200", 1709821501, 1), "VT5200_Wave_shape_20240307142501.png");
    EXPECT_EQ(PictureFileName("VT5200", 1709821501, 2), "VT5200_Wave_shape_20240307142501_2.png");
    setenv("TZ", "CST-8", 1);  // eight hours east, without the zone database
    tzset();
    EXPECT_EQ(PictureFileName("VT5100", 1709821501), "VT5100_Wave_shape_20240307222501.png");
    if (previous != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
}  // namespace velmora
