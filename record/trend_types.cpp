/*
 * Converts axes and alarm levels to the letters and names kept in the database, and back, giving
 * nullopt for text it does not know.
 */
#include "trend_types.h"

namespace velmora {

// Relies on the enumerators running 0, 1, 2: Z is 'X' + 2.
char TrendAxisLetter(TrendAxis axis) {
    return static_cast<char>('X' + static_cast<int>(axis));
}

std::optional<TrendAxis> TrendAxisFromLetter(char letter) {
    if (letter < 'X' || letter > 'Z') {
        return std::nullopt;
    }
    return static_cast<TrendAxis>(letter - 'X');
}

const char* TrendAlarmLevelName(TrendAlarmLevel level) {
    return level == TrendAlarmLevel::Danger ? "danger" : "alert";
}

std::optional<TrendAlarmLevel> TrendAlarmLevelFromName(const std::string& name) {
    if (name == "alert") {
        return TrendAlarmLevel::Alert;
    }
    if (name == "danger") {
        return TrendAlarmLevel::Danger;
    }
    return std::nullopt;
}

}  // namespace velmora
