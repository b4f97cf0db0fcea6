#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Times in the trend are UTC milliseconds since the epoch.
using TrendTimeMs = std::int64_t;

// A sensor's trend continues as long as it is the same port, model and bus address.
struct TrendSensorKey {
    std::string port;   // "/dev/ttyUSB0"
    std::string model;  // "VT5300"
    int address = 1;

    bool operator==(const TrendSensorKey& other) const {
        return port == other.port && model == other.model && address == other.address;
    }
};

enum class TrendAxis { X = 0, Y = 1, Z = 2 };
constexpr int kTrendAxes = 3;

enum class TrendAlarmLevel { Alert, Danger };

// One axis over one second.
struct TrendAxisSecond {
    std::optional<double> velocityRmsMmS;  // absent when the rate is too low to judge
    double accRmsG = 0;
    double accPeakG = 0;
    double dominantHz = 0;
    std::optional<char> zone;  // 'A'..'D'; absent with the velocity
};

// One second of a sensor; an axis that was not measured is absent and not stored.
struct TrendSecond {
    TrendTimeMs timeMs = 0;
    std::array<std::optional<TrendAxisSecond>, kTrendAxes> axes;
};

// The resolutions the trend keeps, finest first.
enum class TrendLevel { Seconds, Minutes, Hours };

// One point of a drawn trend: a second, or the roll-up of a minute or an hour (timeMs is
// where it begins). At the seconds level min, mean and max are the second's own value.
struct TrendPoint {
    TrendTimeMs timeMs = 0;
    int seconds = 1;          // seconds behind the point
    int velocitySeconds = 0;  // of those, seconds with a velocity
    std::optional<double> velocityMinMmS;
    std::optional<double> velocityMeanMmS;
    std::optional<double> velocityMaxMmS;
    double accRmsMeanG = 0;
    double accRmsMaxG = 0;
    double accPeakMaxG = 0;
    double dominantHz = 0;     // of the second with the highest acceleration RMS
    std::optional<char> zone;  // the worst zone
};

struct TrendAlarm {
    TrendAxis axis = TrendAxis::X;
    TrendAlarmLevel level = TrendAlarmLevel::Alert;
    TrendTimeMs raisedMs = 0;
    double valueMmS = 0;
    std::optional<TrendTimeMs> clearedMs;  // absent while the alarm holds
};

struct TrendZoneChange {
    TrendAxis axis = TrendAxis::X;
    TrendTimeMs timeMs = 0;
    std::optional<char> zone;  // the zone entered; absent when the velocity went away
    std::optional<double> velocityRmsMmS;
};

// What a chart draws for a sensor over a time range.
struct TrendSeries {
    TrendLevel level = TrendLevel::Seconds;
    std::array<std::vector<TrendPoint>, kTrendAxes> axes;  // oldest first
    std::vector<TrendAlarm> alarms;                        // by raise time
    std::vector<TrendZoneChange> zoneChanges;              // by time
};

// The letters stored in the database.
char TrendAxisLetter(TrendAxis axis);
std::optional<TrendAxis> TrendAxisFromLetter(char letter);
const char* TrendAlarmLevelName(TrendAlarmLevel level);  // "alert", "danger"
std::optional<TrendAlarmLevel> TrendAlarmLevelFromName(const std::string& name);

}  // namespace velmora
