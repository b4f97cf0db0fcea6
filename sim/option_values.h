#pragma once

#include <array>
#include <optional>
#include <string>

#include "signal_model.h"

namespace velmora::sim {

// The value parsers of the command line; nothing when the text is not a valid value.
std::optional<double> ParseNumber(const std::string& text);
std::optional<unsigned long long> ParseInteger(const std::string& text);
std::optional<double> ParseProbability(const std::string& text);
// "x=12.5:1.0,y=25:0.5": the axes named are set, the others keep what they had.
[[nodiscard]] bool ParseSignal(const std::string& text, std::array<AxisSignal, 3>& axes);
// "300:0.3:1.0": period in seconds, then the lowest and highest amplitude factor.
std::optional<AmplitudeDrift> ParseDrift(const std::string& text);

// A stretch of time in seconds from the simulator's start, `from` included, `to` not.
struct TimeWindow {
    double from = 0;
    double to = 0;
    bool Contains(double time) const { return time >= from && time < to; }
};
// "2.5-4"
std::optional<TimeWindow> ParseTimeWindow(const std::string& text);

}  // namespace velmora::sim
