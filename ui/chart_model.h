#pragma once

#include <array>
#include <ctime>
#include <string>

namespace velmora {

// What the chart and its readouts show, as plain data (no Qt).

// The four cursor readouts: cross-hair position and its distance to the rulers.
struct ReadoutInput {
    double crossX = 0;
    double crossY = 0;
    double rulerX = 0;  // the vertical ruler's position (an x value)
    double rulerY = 0;  // the horizontal ruler's position (a y value)
    bool spectrumView = false;
    unsigned measuredRate = 0;  // turns sample numbers into seconds in the time view
};
std::array<std::string, 4> ReadoutTexts(const ReadoutInput& input);

// The balloon text of a clicked point: 18 blanks, "Y=" and the value as a standard
// stream writes it (0.981234, 1e-05).
std::string PointLabelText(double y);

// "<model>_Wave_shape_<YYYYmmddHHMMSS>.png" in local time; the stamp is empty when the
// time cannot be converted.
std::string PictureFileName(const std::string& modelName, std::time_t now);

}  // namespace velmora
