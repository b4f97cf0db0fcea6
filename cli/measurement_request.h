#pragma once

#include <chrono>
#include <string>

#include "sensor_line.h"

namespace velmora {

// Asks the sensor of `line` (its context) for one measurement with the window's read
// request, again after each request that timed out, until a measurement is published or
// `timeout` has passed. A frame the sensor sends by itself counts as well. Whether one
// was published; `requests` counts the requests sent.
bool RequestMeasurement(SensorLine& line, std::chrono::milliseconds timeout, int& requests);

// What the message of a failed request says: what was sent, to whom, and what came back.
std::string NoAnswerText(SensorLine& line, std::chrono::milliseconds timeout, int requests);

}  // namespace velmora
