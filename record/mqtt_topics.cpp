/*
 * Builds topics by joining levels with '/'. The host and sensor levels go through TopicLevel,
 * while MeasurementTopic and StatusTopic append their arguments unchanged, so callers pass levels
 * already cleaned and a prefix that may hold several levels.
 */
#include "mqtt_topics.h"

#include <unistd.h>

#include <climits>

namespace velmora {

std::string TopicLevel(std::string_view name) {
    if (name.empty()) {
        return "_";
    }
    std::string level(name);
    for (char& c : level) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!kept) {
            c = '_';
        }
    }
    return level;
}

std::string LocalHostLevel() {
    char name[HOST_NAME_MAX + 1] = "";
    if (gethostname(name, sizeof name) != 0) {
        return "localhost";
    }
    // POSIX leaves open whether a name cut to fit is terminated, so the last byte is zeroed before
    // the array is read as a string.
    name[HOST_NAME_MAX] = '\0';
    return TopicLevel(name);
}

std::string SensorLevel(std::string_view port, int address) {
    const std::size_t slash = port.rfind('/');
    // Only the part after the last '/' counts: "/dev/ttyUSB0" gives "ttyUSB0".
    const std::string_view base = slash == std::string_view::npos ? port : port.substr(slash + 1);
    return TopicLevel(base) + "-a" + std::to_string(address);
}

std::string MeasurementTopic(std::string_view prefix, std::string_view hostLevel,
                             std::string_view sensorLevel) {
    std::string topic(prefix);
    topic.append("/").append(hostLevel).append("/").append(sensorLevel).append("/measurement");
    return topic;
}

std::string StatusTopic(std::string_view prefix, std::string_view hostLevel) {
    std::string topic(prefix);
    topic.append("/").append(hostLevel).append("/status");
    return topic;
}

}  // namespace velmora
