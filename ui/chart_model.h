#pragma once

#include <array>
#include <ctime>
#include <string>

namespace velmora {

// What the chart and its readouts show, as plain data (no Qt).

// What the bottom axis counts in: sample numbers until a rate has been measured, then
// seconds; frequencies in the spectrum view; the time of day in the trend view (keys are
// seconds since the epoch, values velocities in mm/s).
enum class KeyUnit { Count, Seconds, Hertz, Clock };

// "Count", "Time (s)", "Frequency (Hz)" or "Time".
std::string BottomAxisTitle(KeyUnit unit);
// The trend view's left axis: "Velocity (mm/s RMS)".
std::string TrendAxisTitle();

// The four cursor readouts: cross-hair position and its distance to the rulers, in the
// units of the axes.
struct ReadoutInput {
    double crossX = 0;
    double crossY = 0;
    double rulerX = 0;  // the vertical ruler's position (an x value)
    double rulerY = 0;  // the horizontal ruler's position (a y value)
    KeyUnit keyUnit = KeyUnit::Count;
    bool unitIsG = true;
};
// In the trend view: "xPos:18:00:05" (local time), "yPos:2.207mm/s", "xDiff:0:05:00".
std::array<std::string, 4> ReadoutTexts(const ReadoutInput& input);

// A time-view position when the rate behind the axis changes (0: sample numbers): it
// stays on the same sample.
double RescaleTimeKey(double key, int oldRate, int newRate);

// The balloon text of a clicked point: 18 blanks, "Y=" and the value as a standard
// stream writes it (0.981234, 1e-05).
std::string PointLabelText(double y);

// "<model>_Wave_shape_<YYYYmmddHHMMSS>.png" in local time; the stamp is empty when the
// time cannot be converted. Attempt 2 and later name the next free file of the same
// second: "<model>_Wave_shape_<stamp>_2.png".
std::string PictureFileName(const std::string& modelName, std::time_t now, int attempt = 1);

}  // namespace velmora
