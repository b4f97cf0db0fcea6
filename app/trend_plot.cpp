/*
 * Turns a trend series into curves, as keys and values for each axis, and a list of alarm spans.
 * Times go from milliseconds to seconds, and NaN marks what is not there: a gap between points, a
 * point without a mean, or the end of an alarm not yet cleared. The vectors are emptied first, so
 * one TrendPlot can be filled again and again.
 */
#include "trend_plot.h"

#include <cmath>
#include <limits>

namespace velmora {
namespace {

double StepSeconds(TrendLevel level) {
    switch (level) {
        case TrendLevel::Minutes:
            return 60;
        case TrendLevel::Hours:
            return 3600;
        case TrendLevel::Seconds:
            break;
    }
    // Any level other than minutes or hours counts as one second per point.
    return 1;
}

}  // namespace

void FillTrendPlot(const TrendSeries& series, TrendPlot& plot) {
    constexpr double kBreak = std::numeric_limits<double>::quiet_NaN();
    const double step = StepSeconds(series.level);
    for (int axis = 0; axis < kTrendAxes; ++axis) {
        std::vector<double>& keys = plot.keys[axis];
        std::vector<double>& values = plot.values[axis];
        keys.clear();
        values.clear();
        // The 16 leave room for some breaks before the vector has to grow.
        keys.reserve(series.axes[axis].size() + 16);
        values.reserve(series.axes[axis].size() + 16);
        double last = kBreak;
        for (const TrendPoint& point : series.axes[axis]) {
            // A point is drawn at the middle of the time it stands for.
            const double key = point.timeMs / 1000.0 + (step > 1 ? step / 2 : 0);
            // With minutes, points at 0, 60 and 300 s get the keys 30, 90 and 330. From 90 to 330
            // is more than 120, so a NaN goes in at 210; a single missing minute puts the keys
            // exactly 120 apart and adds no break. The first point has no predecessor, which last
            // shows by being NaN.
            if (!std::isnan(last) && key - last > 2 * step) {
                keys.push_back((key + last) / 2);
                values.push_back(kBreak);
            }
            keys.push_back(key);
            values.push_back(point.velocityMeanMmS.value_or(kBreak));
            last = key;
        }
    }
    plot.alarms.clear();
    for (const TrendAlarm& alarm : series.alarms) {
        plot.alarms.push_back({static_cast<int>(alarm.axis), alarm.level == TrendAlarmLevel::Danger,
                               alarm.raisedMs / 1000.0,
                               alarm.clearedMs ? *alarm.clearedMs / 1000.0 : kBreak,
                               alarm.valueMmS});
    }
}

}  // namespace velmora
