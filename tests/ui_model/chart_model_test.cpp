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
        // Cross-hair at sample 100 and 0.25 g, vertical ruler at sample 5, 50 Hz.
        {"TimeView",
         {100, 0.25, 5, 0.1, false, 50},
         {"xPos:2.000s", "yPos:0.250g", "xDiff:1.900s", "yDiff:0.150g"}},
        {"Spectrum",
         {12.5, 0.8, 5, 0, true, 50},
         {"xPos:12.500HZ", "yPos:0.800g", "xDiff:7.500HZ", "yDiff:0.800g"}},
        {"Untouched",
         {0, 0, 0, 0, false, 100},
         {"xPos:0.000s", "yPos:0.000g", "xDiff:0.000s", "yDiff:0.000g"}},
        {"Negative",
         {-3, -0.5, 5, 0.25, true, 0},
         {"xPos:-3.000HZ", "yPos:-0.500g", "xDiff:8.000HZ", "yDiff:0.750g"}},
        // No measured rate: seconds cannot be given, never "inf" or "nan".
        {"NoRate",
         {100, 0.25, 5, 0, false, 0},
         {"xPos:---s", "yPos:0.250g", "xDiff:---s", "yDiff:0.250g"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadoutTexts(c.input), c.texts) << c.name;
    }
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
