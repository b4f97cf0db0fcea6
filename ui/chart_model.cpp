/*
 * Turns chart values into the texts shown around the plot and into picture file names, and
 * converts time keys between sample rates. The functions keep no state, so they can be called in
 * any order. Clock texts and file stamps use the local time zone of the process.
 */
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
    // Longer numbers are cut to 63 characters rather than overrunning the buffer.
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Seconds since the epoch as the local time of day, "18:00:05".
std::string ClockText(double seconds) {
    // Must precede the cast, which is undefined for NaN and infinity.
    if (!std::isfinite(seconds)) {
        return "---";
    }
    // Rounds down before the epoch too: -0.5 becomes -1, where a bare cast would give 0.
    const auto whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm local{};
    char text[16];
#if defined(_WIN32)
    // The two platform calls take their arguments in opposite order and report success
    // differently.
    const bool converted = localtime_s(&local, &whole) == 0;
#else
    const bool converted = localtime_r(&whole, &local) != nullptr;
#endif
    if (!converted || std::strftime(text, sizeof text, "%H:%M:%S", &local) == 0) {
        return "---";
    }
    return text;
}

// A duration in seconds as hours, minutes and seconds, "0:05:00" (hours go past 24).
std::string DurationText(double seconds) {
    // The upper limit keeps the rounding below within long long.
    if (!std::isfinite(seconds) || seconds > 1e9) {
        return "---";
    }
    // Rounding to whole seconds first lets the carry work: 59.6 becomes 60 and reads "0:01:00".
    const auto total = static_cast<long long>(std::llround(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
    return text;
}

}  // namespace

std::string BottomAxisTitle(KeyUnit unit) {
    switch (unit) {
        case KeyUnit::Seconds:
            return "Time (s)";
        case KeyUnit::Hertz:
            return "Frequency (Hz)";
        case KeyUnit::Clock:
            return "Time";
        case KeyUnit::Count:
            // Shares the final return with any value outside the enum.
            break;
    }
    return "Count";
}

std::string TrendAxisTitle() {
    return "Velocity (mm/s RMS)";
}

std::array<std::string, 4> ReadoutTexts(const ReadoutInput& input) {
    // Handled first because trend values are always mm/s here, so unitIsG is not consulted. The
    // differences are absolute: 300 s on either side of the ruler reads "0:05:00".
    if (input.keyUnit == KeyUnit::Clock) {
        return {"xPos:" + ClockText(input.crossX), "yPos:" + Fixed3(input.crossY) + "mm/s",
                "xDiff:" + DurationText(std::fabs(input.crossX - input.rulerX)),
                "yDiff:" + Fixed3(std::fabs(input.crossY - input.rulerY)) + "mm/s"};
    }
    const char* xUnit = input.keyUnit == KeyUnit::Hertz ? "Hz" : "s";
    const char* yUnit = input.unitIsG ? "g" : "m/s2";
    // Before a rate has been measured the axis counts samples, which have no time yet;
    // "---" says so rather than showing a sample number as seconds.
    const bool xKnown = input.keyUnit != KeyUnit::Count;
    // In Hertz, a cross-hair at 50 and a ruler at 20 give "xPos:50.000Hz" and "xDiff:30.000Hz".
    const std::string xPos = xKnown ? Fixed3(input.crossX) : "---";
    const std::string xDiff = xKnown ? Fixed3(std::fabs(input.crossX - input.rulerX)) : "---";
    return {"xPos:" + xPos + xUnit, "yPos:" + Fixed3(input.crossY) + yUnit,
            "xDiff:" + xDiff + xUnit,
            "yDiff:" + Fixed3(std::fabs(input.crossY - input.rulerY)) + yUnit};
}

double RescaleTimeKey(double key, int oldRate, int newRate) {
    // Goes through the sample number: key 2 at rate 1000 is sample 2000, which at rate 500 becomes
    // key 4. A rate of 0 or less means the key is itself a sample number, which also avoids
    // dividing by zero.
    const double sample = oldRate > 0 ? key * oldRate : key;
    return newRate > 0 ? sample / newRate : sample;
}

std::string PointLabelText(double y) {
    std::ostringstream text;
    // Keeps the decimal point whatever the global locale; the stream's default precision gives six
    // significant digits.
    text.imbue(std::locale::classic());
    text << std::string(18, ' ') << "Y=" << y;
    return text.str();
}

std::string PictureFileName(const std::string& modelName, std::time_t now, int attempt) {
    char stamp[32] = "";
    std::tm local{};
#if defined(_WIN32)
    const bool converted = localtime_s(&local, &now) == 0;
#else
    const bool converted = localtime_r(&now, &local) != nullptr;
#endif
    if (!converted || std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local) == 0) {
        // A failed strftime leaves the buffer contents unspecified, so it is emptied again.
        stamp[0] = '\0';
    }
    const std::string suffix = attempt > 1 ? "_" + std::to_string(attempt) : "";
    return modelName + "_Wave_shape_" + stamp + suffix + ".png";
}

}  // namespace velmora
