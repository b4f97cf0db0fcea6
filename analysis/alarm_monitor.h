#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "severity.h"

namespace velmora {

enum class AlarmLevel { None, Alert, Danger };
const char* AlarmLevelName(AlarmLevel level);  // "none", "alert", "danger"

// The two levels of one axis, in mm/s RMS velocity. A level whose boundary is not a
// positive number is off.
struct AlarmLimits {
    double alert = 0;
    double danger = 0;
    // A raised level clears below boundary * (1 - hysteresis).
    double hysteresis = 0.10;
    // Seconds a level must hold, to be raised and again to be cleared: that many
    // consecutive per-second values above the boundary (below the clearing point).
    int delaySeconds = 5;
};

// Alert at the profile's B/C boundary, danger at C/D, 10 % hysteresis, 5 s.
AlarmLimits DefaultAlarmLimits(const SeverityProfile& profile);
// Why the limits cannot be used as given ("" when they can): for settings and options.
[[nodiscard]] std::string AlarmLimitsError(const AlarmLimits& limits);

struct AlarmEvent {
    enum class Kind { Raised, Cleared };
    Kind kind = Kind::Raised;
    int axis = 0;  // 0 X, 1 Y, 2 Z
    AlarmLevel level = AlarmLevel::Alert;
    double value = 0;  // mm/s, the value that raised or cleared it
    double time = 0;   // the caller's seconds, of that value
};

// The alarms of three axes, fed one value per axis and second. Each level of each axis
// runs on its own: raised after delaySeconds consecutive values above its boundary,
// cleared after as many below boundary * (1 - hysteresis), so a spike, or a dip, of fewer
// seconds changes nothing. A run is broken by a value between, by a missing value (no
// velocity this second) and by a time more than kMaxGapSeconds after the axis's last
// value (or before it); a broken run starts again, the level stays as it was.
class AlarmMonitor {
  public:
    static constexpr double kMaxGapSeconds = 2.0;

    explicit AlarmMonitor(const AlarmLimits& limits);
    explicit AlarmMonitor(const std::array<AlarmLimits, 3>& limits);

    // The value of one axis for the second ending at `time` (seconds, any origin);
    // returns the events it caused, raises in rising order, clears in falling order.
    [[nodiscard]] std::vector<AlarmEvent> Feed(int axis, double time, std::optional<double> value);

    AlarmLevel Level(int axis) const;
    // The highest level raised on any axis.
    AlarmLevel WorstLevel() const;
    // Clears everything without events (the sensor was closed).
    void Reset();

  private:
    struct LevelState {
        bool raised = false;
        int run = 0;  // consecutive values towards a change
    };
    struct AxisState {
        std::array<LevelState, 2> levels;  // alert, danger
        std::optional<double> lastTime;
    };

    std::array<AlarmLimits, 3> limits_;
    std::array<AxisState, 3> axes_;
};

}  // namespace velmora
