#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sqlite_handle.h"
#include "trend_types.h"

namespace velmora {

// What the trend store hands its writer: a second of a sensor, an alarm raised or
// cleared, or a sensor's first appearance since the program started.
struct TrendEntry {
    enum class Kind : std::uint8_t { Second, AlarmRaised, AlarmCleared, SensorStarted };
    Kind kind = Kind::Second;
    std::uint32_t sensor = 0;  // index into the sensor keys given to Write
    TrendSecond second;        // Second
    TrendAxis axis = TrendAxis::X;
    TrendAlarmLevel level = TrendAlarmLevel::Alert;
    TrendTimeMs timeMs = 0;  // when the alarm was raised or cleared, or the sensor started
    double valueMmS = 0;     // the value that raised the alarm
};

// How long each level is kept; zero keeps it for ever. Zone changes go with the minutes,
// cleared alarms with the hours.
struct TrendRetention {
    std::chrono::milliseconds seconds = std::chrono::hours(24 * 90);
    std::chrono::milliseconds minutes = std::chrono::hours(24 * 365);
    std::chrono::milliseconds hours{0};
};

// Numbers SQLite can keep as they are (it stores NaN as NULL) and known zone letters.
[[nodiscard]] bool IsStorable(const TrendSecond& second);

// The trend's one writing connection. Not thread-aware: the store's writer thread, or a
// program filling a database, owns it.
class TrendWriter {
  public:
    // Opens or creates the database; throws SqliteError or TrendFileRefused.
    TrendWriter(const std::string& path, int busyTimeoutMs);

    // Writes the entries (each IsStorable) in one transaction, with the minute and hour
    // roll-ups they touch and the zone changes they make. `sensors[entry.sensor]` names each
    // entry's sensor. Throws SqliteError; then nothing of the batch is in the database. A
    // file deleted or moved away since the open is an error (SQLITE_READONLY_DBMOVED): a
    // new writer makes a new file.
    void Write(const std::vector<TrendEntry>& entries, const std::vector<TrendSensorKey>& sensors);

    // Deletes what is older than its level's retention before `nowMs`, at most `limit` rows
    // of each table and sensor axis in one transaction. True when more remain to delete.
    // Throws SqliteError.
    [[nodiscard]] bool Prune(TrendTimeMs nowMs, const TrendRetention& retention, int limit);

  private:
    using AxisKey = std::pair<std::int64_t, int>;  // sensor id, axis
    std::int64_t SensorId(std::uint32_t sensor, const std::vector<TrendSensorKey>& sensors);
    void WriteSecond(std::int64_t sensorId, const TrendSecond& second);
    void NoteZone(std::int64_t sensorId, int axis, TrendTimeMs timeMs,
                  const TrendAxisSecond& values);
    [[nodiscard]] bool PruneTable(SqliteStatement& statement, std::int64_t sensorId, int axis,
                                  TrendTimeMs before, int limit);
    void Forget();

    SqliteConnection db_;
    SqliteStatement insertSecond_;
    SqliteStatement rollUpMinute_;
    SqliteStatement rollUpHour_;
    SqliteStatement insertSensor_;
    SqliteStatement findSensor_;
    SqliteStatement insertAlarm_;
    SqliteStatement clearAlarm_;
    SqliteStatement closeStaleAlarms_;
    SqliteStatement lastZone_;
    SqliteStatement insertZoneChange_;
    SqliteStatement pruneSeconds_;
    SqliteStatement pruneMinutes_;
    SqliteStatement pruneHours_;
    SqliteStatement pruneZoneChanges_;
    SqliteStatement pruneAlarms_;

    // Sensor ids by the caller's index, and the zone each axis was last in.
    std::vector<std::optional<std::int64_t>> sensorIds_;
    std::map<AxisKey, std::optional<char>> zones_;
    // Roll-ups to redo at the end of a batch: sensor id, axis, start.
    std::vector<std::tuple<std::int64_t, int, TrendTimeMs>> touched_;
};

// The start of the bucket of `sizeMs` that holds `timeMs`.
constexpr TrendTimeMs TrendBucketStart(TrendTimeMs timeMs, TrendTimeMs sizeMs) {
    const TrendTimeMs rest = timeMs % sizeMs;
    return timeMs - (rest < 0 ? rest + sizeMs : rest);
}
constexpr TrendTimeMs kTrendMinuteMs = 60'000;
constexpr TrendTimeMs kTrendHourMs = 3'600'000;

}  // namespace velmora
