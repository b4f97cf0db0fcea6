#pragma once

#include <QString>
#include <array>
#include <vector>

#include "analysis/severity.h"
#include "record/trend_types.h"

namespace velmora {

// One alarm as the trend view marks it.
struct TrendPlotAlarm {
    int axis = 0;
    bool danger = false;
    double raisedS = 0;   // seconds since the epoch
    double clearedS = 0;  // NaN while it holds
    double valueMmS = 0;
};

// What the trend view draws: the velocity of each axis over the time (seconds since the
// epoch, so the axis shows local time), the zone boundaries behind it and the alarms.
struct TrendPlot {
    std::array<std::vector<double>, 3> keys;    // seconds since the epoch
    std::array<std::vector<double>, 3> values;  // mm/s RMS; NaN where the line breaks
    double fromS = 0;                           // the range shown
    double toS = 0;
    bool keepValueRange = false;  // the user zoomed: the values shown stay
    SeverityProfile profile;
    std::vector<TrendPlotAlarm> alarms;
    // Said over the plot when there is nothing to draw ("No trend of this sensor yet"), or
    // why the trend cannot be read.
    QString note;
};

// The points of a series as lines: the mean velocity of each point (a second's own value,
// a minute's or an hour's mean), broken where a point has no velocity or where points lie
// more than two steps of the level apart (the program was not running).
void FillTrendPlot(const TrendSeries& series, TrendPlot& plot);

}  // namespace velmora
