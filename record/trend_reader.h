#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sqlite_handle.h"
#include "trend_types.h"

namespace velmora {

struct TrendSensorInfo {
    std::int64_t id = 0;
    TrendSensorKey key;
    std::optional<TrendTimeMs> firstMs;  // the oldest hour kept
    std::optional<TrendTimeMs> lastMs;   // the newest second
};

struct TrendQuery {
    std::int64_t sensorId = 0;
    TrendTimeMs fromMs = 0;  // included
    TrendTimeMs toMs = 0;    // excluded
    // Points per axis the caller can use (about the chart's width in pixels).
    std::size_t maxPoints = 2000;
};

// Reads the trend for drawing, on a read-only connection of its own: readers never hold up
// the writer. One thread at a time uses a reader.
class TrendReader {
  public:
    // False with the reason when the file cannot be read as a trend database.
    [[nodiscard]] bool Open(const std::string& path, std::string* error);

    [[nodiscard]] bool Sensors(std::vector<TrendSensorInfo>* sensors, std::string* error);
    // The id of the sensor, absent when the database has none of that key.
    [[nodiscard]] bool FindSensor(const TrendSensorKey& key, std::optional<std::int64_t>* id,
                                  std::string* error);

    // The points of the finest level (seconds, minutes, hours) that has at most maxPoints
    // points on every axis in the range, hours when none has; a minute or hour is in the range
    // when any of it is. Also the alarms that held at any time of the range and, at the
    // seconds level, the zone changes within it (coarser points carry their worst zone).
    [[nodiscard]] bool Query(const TrendQuery& query, TrendSeries* series, std::string* error);

  private:
    [[nodiscard]] bool FitsLevel(int level, const TrendQuery& query);
    void ReadPoints(int level, const TrendQuery& query, TrendSeries& series);
    void ReadEvents(const TrendQuery& query, TrendSeries& series);

    SqliteConnection db_;
    SqliteStatement count_[3];
    SqliteStatement points_[3];
    SqliteStatement alarms_;
    SqliteStatement zoneChanges_;
};

}  // namespace velmora
