#pragma once

#include <string>
#include <string_view>

namespace velmora {

// A name made fit for one topic level: letters, digits, '.', '_' and '-' stay, every other
// byte (a '/', a wildcard, a blank, a non-ASCII byte) becomes '_'; an empty name is "_".
std::string TopicLevel(std::string_view name);

// This machine's host name as a topic level.
std::string LocalHostLevel();

// The level that names a sensor: the port's base name and the address, "ttyUSB0-a12".
std::string SensorLevel(std::string_view port, int address);

// "<prefix>/<host>/<sensor>/measurement": rows or per-second summaries of one sensor.
std::string MeasurementTopic(std::string_view prefix, std::string_view hostLevel,
                             std::string_view sensorLevel);

// "<prefix>/<host>/status": "online" while the gateway is connected, "offline" after an
// orderly stop or (as its last will) when the connection is lost; retained.
std::string StatusTopic(std::string_view prefix, std::string_view hostLevel);

}  // namespace velmora
