#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/alarm_monitor.h"
#include "analysis/severity.h"

namespace velmora {

class CIniFile;

// The window's condition settings, section "Condition" of Config.ini.
struct ConditionSettings {
    bool enabled = true;  // judge every second and keep the trend
    SeverityProfile profile = DefaultSeverityProfile();
    // The user's own boundaries when they are usable; kept while another profile is chosen.
    std::optional<SeverityProfile> custom;
    // mm/s RMS; absent: the profile's boundary (B/C, C/D); 0: off.
    std::optional<double> alert;
    std::optional<double> danger;
    int hysteresisPercent = 10;
    int delaySeconds = 5;
    bool notify = false;  // a desktop notification when a level is entered

    // The alarm levels with the profile's boundaries where none is given.
    AlarmLimits Limits() const;
    bool operator==(const ConditionSettings& other) const;
};

struct ConditionSettingsRead {
    ConditionSettings settings;
    // Values that could not be used and fell back to their defaults, one sentence each.
    std::vector<std::string> problems;
};

// Reads the section; unknown names, broken numbers and levels that do not fit together fall
// back to their defaults (said in `problems`).
ConditionSettingsRead ReadConditionSettings(const CIniFile& settings);

// Writes the keys of what changed from `before` to `after`; false when the file could not
// be written.
bool WriteConditionSettings(CIniFile& settings, const ConditionSettings& before,
                            const ConditionSettings& after);

// "1.4,2.8,4.5": boundaries as the settings file keeps them (shortest exact decimal text).
std::string BoundariesText(const SeverityProfile& profile);
std::string LevelText(double mmPerSecond);

}  // namespace velmora
