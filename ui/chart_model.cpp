#include "chart_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

namespace velmora {
namespace {

std::string Fixed3(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

}  // namespace

std::array<std::string, 4> ReadoutTexts(const ReadoutInput& input) {
    double crossX = input.crossX;
    double rulerX = input.rulerX;
    const char* xUnit = input.spectrumView ? "HZ" : "s";
    // Without a measured rate a sample number has no time; "---" says so rather than
    // showing a division by zero.
    const bool xKnown = input.spectrumView || input.measuredRate != 0;
    if (!input.spectrumView && xKnown) {
        crossX /= input.measuredRate;
        rulerX /= input.measuredRate;
    }
    const std::string xPos = xKnown ? Fixed3(crossX) : "---";
    const std::string xDiff = xKnown ? Fixed3(std::fabs(crossX - rulerX)) : "---";
    return {"xPos:" + xPos + xUnit, "yPos:" + Fixed3(input.crossY) + "g", "xDiff:" + xDiff + xUnit,
            "yDiff:" + Fixed3(std::fabs(input.crossY - input.rulerY)) + "g"};
}

std::string PointLabelText(double y) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::string(18, ' ') << "Y=" << y;
    return text.str();
}

std::string PictureFileName(const std::string& modelName, std::time_t now) {
    char stamp[32] = "";
    std::tm local{};
#if defined(_WIN32)
    const bool converted = localtime_s(&local, &now) == 0;
#else
    const bool converted = localtime_r(&now, &local) != nullptr;
#endif
    if (!converted || std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local) == 0) {
        stamp[0] = '\0';
    }
    return modelName + "_Wave_shape_" + stamp + ".png";
}

}  // namespace velmora
