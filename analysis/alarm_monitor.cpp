/*
 * Turns one velocity value per axis and second into raised and cleared alarm events, with two
 * separately debounced levels on each of three axes. Feed moves the state of one axis forward,
 * while Level and WorstLevel only read the raised flags it leaves. AlarmLimitsError explains why
 * limits are unusable, but the constructor doesn't call it: it clamps hysteresis and delay on its
 * own and leaves the boundaries to IsOn, which Feed asks on each value.
 */
#include "alarm_monitor.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

bool IsOn(double boundary) {
    return std::isfinite(boundary) && boundary > 0;
}

}  // namespace

const char* AlarmLevelName(AlarmLevel level) {
    switch (level) {
        case AlarmLevel::Alert:
            return "alert";
        case AlarmLevel::Danger:
            return "danger";
        case AlarmLevel::None:
            break;
    }
    return "none";
}

AlarmLimits DefaultAlarmLimits(const SeverityProfile& profile) {
    AlarmLimits limits;
    limits.alert = profile.boundaryBC;
    limits.danger = profile.boundaryCD;
    return limits;
}

std::string AlarmLimitsError(const AlarmLimits& limits) {
    for (const double boundary : {limits.alert, limits.danger}) {
        if (!std::isfinite(boundary) || boundary < 0) {
            return "alarm levels must be positive numbers (mm/s), or 0 for off";
        }
    }
    // The order matters only when both levels are on, so alert 5 with danger 0 passes.
    if (IsOn(limits.alert) && IsOn(limits.danger) && limits.alert >= limits.danger) {
        return "the alert level must be below the danger level";
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(limits.hysteresis >= 0 && limits.hysteresis < 1)) {
        return "the hysteresis must be at least 0 and below 1 (0.10 is 10 %)";
    }
    if (limits.delaySeconds < 1) {
        return "the alarm delay must be at least 1 second";
    }
    return {};
}

AlarmMonitor::AlarmMonitor(const AlarmLimits& limits) : AlarmMonitor({limits, limits, limits}) {}

AlarmMonitor::AlarmMonitor(const std::array<AlarmLimits, 3>& limits) : limits_(limits) {
    // Limits nobody checked still behave: no negative hysteresis, at least one second.
    for (AlarmLimits& axis : limits_) {
        // std::clamp would hand NaN back, hence the finite test first. The 0.99 cap keeps the
        // clearing point of a positive boundary above 0; at 1 no RMS value could fall below it.
        axis.hysteresis =
            std::isfinite(axis.hysteresis) ? std::clamp(axis.hysteresis, 0.0, 0.99) : 0.10;
        axis.delaySeconds = std::max(axis.delaySeconds, 1);
    }
}

std::vector<AlarmEvent> AlarmMonitor::Feed(int axis, double time, std::optional<double> value) {
    std::vector<AlarmEvent> events;
    if (axis < 0 || axis >= 3) {
        return events;
    }
    AxisState& state = axes_[axis];
    const AlarmLimits& limits = limits_[axis];
    // An axis's first value, a repeated time and a step back all count as broken. From 10 s, a
    // value at 12 s continues the run and one at 12.5 s doesn't.
    const bool unbroken =
        state.lastTime && time > *state.lastTime && time - *state.lastTime <= kMaxGapSeconds;
    state.lastTime = time;
    // A gap zeroes both runs, yet a finite value goes on and counts as the first of the new run; a
    // missing one ends here.
    if (!unbroken || !value || !std::isfinite(*value)) {
        for (LevelState& level : state.levels) {
            level.run = 0;
        }
        if (!value || !std::isfinite(*value)) {
            return events;
        }
    }
    const double boundaries[2] = {limits.alert, limits.danger};
    const AlarmLevel names[2] = {AlarmLevel::Alert, AlarmLevel::Danger};
    std::vector<AlarmEvent> clears;
    for (int i = 0; i < 2; ++i) {
        LevelState& level = state.levels[i];
        if (!IsOn(boundaries[i])) {
            continue;
        }
        // With alert 2.8 and hysteresis 0.10 the level is raised by values above 2.8 and cleared
        // by values below 2.52. Anything from 2.52 to 2.8 restarts either count.
        const bool towardsChange = level.raised ? *value < boundaries[i] * (1 - limits.hysteresis)
                                                : *value > boundaries[i];
        level.run = towardsChange ? level.run + 1 : 0;
        if (level.run < limits.delaySeconds) {
            continue;
        }
        // The opposite change has to collect its own full delay from zero.
        level.run = 0;
        level.raised = !level.raised;
        const AlarmEvent event{level.raised ? AlarmEvent::Kind::Raised : AlarmEvent::Kind::Cleared,
                               axis, names[i], *value, time};
        (level.raised ? events : clears).push_back(event);
    }
    // Clears were gathered alert first, so the reverse iterators put danger ahead of alert.
    events.insert(events.end(), clears.rbegin(), clears.rend());
    return events;
}

AlarmLevel AlarmMonitor::Level(int axis) const {
    if (axis < 0 || axis >= 3) {
        return AlarmLevel::None;
    }
    const AxisState& state = axes_[axis];
    // Danger goes first because the levels run independently: it can be raised while alert is off.
    if (state.levels[1].raised) {
        return AlarmLevel::Danger;
    }
    return state.levels[0].raised ? AlarmLevel::Alert : AlarmLevel::None;
}

AlarmLevel AlarmMonitor::WorstLevel() const {
    // Relies on the enumerators being declared from None up to Danger.
    return std::max({Level(0), Level(1), Level(2)});
}

void AlarmMonitor::Reset() {
    axes_ = {};
}

}  // namespace velmora
