/*
 * Stores per-second sensor readings in SQLite with minute and hour summaries, zone changes and
 * alarms, and deletes rows past their retention. A batch goes through Write in one transaction:
 * each entry gets its sensor's row id, its rows go in, then the touched minutes are recomputed
 * from their seconds and the hours from those minutes. Row ids and the last zone of each axis are
 * cached between batches, and a failed batch drops both caches. Prune works separately, in a
 * transaction of its own, and reports whether another call is worthwhile.
 */
#include "trend_writer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "trend_schema.h"

namespace velmora {
namespace {

constexpr const char* kInsertSecond = R"sql(
INSERT OR REPLACE INTO trend_second(sensor_id, axis, t_ms, velocity_rms_mm_s, acc_rms_g,
                                    acc_peak_g, dominant_hz, zone)
VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))sql";

// A minute from its seconds; dominant_hz is that of the second with the highest
// acceleration RMS (SQLite takes a bare column from the row of a lone max()).
constexpr const char* kRollUpMinute = R"sql(
INSERT OR REPLACE INTO trend_minute(sensor_id, axis, t_ms, seconds, velocity_seconds,
    velocity_min_mm_s, velocity_mean_mm_s, velocity_max_mm_s, acc_rms_mean_g, acc_rms_max_g,
    acc_peak_max_g, dominant_hz, zone_worst)
SELECT ?1, ?2, ?3, count(*), count(velocity_rms_mm_s), min(velocity_rms_mm_s),
       avg(velocity_rms_mm_s), max(velocity_rms_mm_s), avg(acc_rms_g), max(acc_rms_g),
       max(acc_peak_g),
       (SELECT dominant_hz FROM (SELECT dominant_hz, max(acc_rms_g) FROM trend_second
                                 WHERE sensor_id = ?1 AND axis = ?2 AND t_ms >= ?3
                                   AND t_ms < ?4)),
       max(zone)
FROM trend_second WHERE sensor_id = ?1 AND axis = ?2 AND t_ms >= ?3 AND t_ms < ?4
HAVING count(*) > 0)sql";

// An hour from its minutes: means weighted by the seconds behind them.
constexpr const char* kRollUpHour = R"sql(
INSERT OR REPLACE INTO trend_hour(sensor_id, axis, t_ms, seconds, velocity_seconds,
    velocity_min_mm_s, velocity_mean_mm_s, velocity_max_mm_s, acc_rms_mean_g, acc_rms_max_g,
    acc_peak_max_g, dominant_hz, zone_worst)
SELECT ?1, ?2, ?3, sum(seconds), sum(velocity_seconds), min(velocity_min_mm_s),
       sum(velocity_mean_mm_s * velocity_seconds) / sum(velocity_seconds),
       max(velocity_max_mm_s), sum(acc_rms_mean_g * seconds) / sum(seconds), max(acc_rms_max_g),
       max(acc_peak_max_g),
       (SELECT dominant_hz FROM (SELECT dominant_hz, max(acc_rms_max_g) FROM trend_minute
                                 WHERE sensor_id = ?1 AND axis = ?2 AND t_ms >= ?3
                                   AND t_ms < ?4)),
       max(zone_worst)
FROM trend_minute WHERE sensor_id = ?1 AND axis = ?2 AND t_ms >= ?3 AND t_ms < ?4
HAVING count(*) > 0)sql";

// IGNORE keeps the existing row and its id when the sensor is already known. No new rowid is
// reported in that case, which is why SensorId follows this with kFindSensor instead of asking for
// the last inserted id.
constexpr const char* kInsertSensor =
    "INSERT OR IGNORE INTO trend_sensor(port, model, address) VALUES(?1, ?2, ?3)";
constexpr const char* kFindSensor =
    "SELECT id FROM trend_sensor WHERE port = ?1 AND model = ?2 AND address = ?3";

// No cleared_ms is given here; the statements below take NULL in that column to mean the alarm is
// still open.
constexpr const char* kInsertAlarm = R"sql(
INSERT INTO trend_alarm(sensor_id, axis, level, raised_ms, value_mm_s)
VALUES(?1, ?2, ?3, ?4, ?5))sql";
// Clears the newest open alarm of the level on the axis.
constexpr const char* kClearAlarm = R"sql(
UPDATE trend_alarm SET cleared_ms = ?4
WHERE id = (SELECT id FROM trend_alarm
            WHERE sensor_id = ?1 AND axis = ?2 AND level = ?3 AND cleared_ms IS NULL
            ORDER BY raised_ms DESC LIMIT 1))sql";
// Alarms left open when the program ended close at the last second stored before now.
constexpr const char* kCloseStaleAlarms = R"sql(
UPDATE trend_alarm
SET cleared_ms = max(raised_ms, coalesce((SELECT max(t_ms) FROM trend_second
                                          WHERE sensor_id = ?1 AND axis = trend_alarm.axis
                                            AND t_ms < ?2), raised_ms))
WHERE sensor_id = ?1 AND cleared_ms IS NULL AND raised_ms < ?2)sql";

// The comparison must stay strict: WriteSecond has already inserted the row at ?3 when NoteZone
// asks, so with <= the second would find itself and no change would show.
constexpr const char* kLastZone = R"sql(
SELECT zone FROM trend_second WHERE sensor_id = ?1 AND axis = ?2 AND t_ms < ?3
ORDER BY t_ms DESC LIMIT 1)sql";
// Time is ?2 and axis ?3 here, the reverse of the trend_second statements.
constexpr const char* kInsertZoneChange = R"sql(
INSERT OR REPLACE INTO trend_zone_change(sensor_id, t_ms, axis, zone, velocity_rms_mm_s)
VALUES(?1, ?2, ?3, ?4, ?5))sql";

// Deletes rows before ?3, but no more than ?4 of them: the bound is the time of the row
// after the first ?4, when there is one.
std::string PruneLevelSql(std::string_view table) {
    // A table name cannot be a bound parameter, so it is pasted into the text; pass only fixed
    // names, as the constructor does. With ?4 = 1000, OFFSET skips 1000 rows and yields the time
    // of the 1001st, so the 1000 before it go. With fewer rows the subquery is NULL and coalesce
    // falls back to ?3.
    const std::string name(table);
    return "DELETE FROM " + name +
           " WHERE sensor_id = ?1 AND axis = ?2 AND t_ms < min(?3, coalesce((SELECT t_ms FROM " +
           name + " WHERE sensor_id = ?1 AND axis = ?2 ORDER BY t_ms LIMIT 1 OFFSET ?4), ?3))";
}
// These two have no axis: ?2 goes unused.
constexpr const char* kPruneZoneChanges = R"sql(
DELETE FROM trend_zone_change
WHERE sensor_id = ?1 AND t_ms < min(?3, coalesce(
    (SELECT t_ms FROM trend_zone_change WHERE sensor_id = ?1 ORDER BY t_ms LIMIT 1 OFFSET ?4),
    ?3)))sql";
// An alarm that is still open is kept however old it is; age counts from the clearing, not the
// raising.
constexpr const char* kPruneAlarms = R"sql(
DELETE FROM trend_alarm WHERE id IN (
    SELECT id FROM trend_alarm
    WHERE sensor_id = ?1 AND cleared_ms IS NOT NULL AND cleared_ms < ?3 LIMIT ?4))sql";

// Maps 0, 1, 2 to "X", "Y", "Z"; other values are outside the contract. The view points into a
// static array, so it stays valid after the call, but it is not null-terminated after its one
// letter.
std::string_view AxisText(int axis) {
    static constexpr char kLetters[] = "XYZ";
    return std::string_view(kLetters + axis, 1);
}

bool Finite(double value) {
    return std::isfinite(value);
}

// Undoes an open transaction when a statement of it throws.
class Transaction {
  public:
    // IMMEDIATE takes the write lock at once, so a competing writer is met here and not halfway
    // through a batch.
    explicit Transaction(SqliteConnection& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!committed_) {
            // Some failures end the transaction already; then ROLLBACK only says so.
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    void Commit() {
        // The flag is set only after COMMIT has gone through. If Exec throws, for instance because
        // the database is busy, the destructor still rolls back.
        db_.Exec("COMMIT");
        committed_ = true;
    }

  private:
    SqliteConnection& db_;
    bool committed_ = false;
};

}  // namespace

bool IsStorable(const TrendSecond& second) {
    for (const auto& axis : second.axes) {
        if (!axis) {
            continue;
        }
        // The three acceleration figures are required, while velocity and zone may be absent. A
        // NaN velocity would turn into NULL and drop out of the count and mean of its minute
        // unnoticed.
        if (!Finite(axis->accRmsG) || !Finite(axis->accPeakG) || !Finite(axis->dominantHz) ||
            (axis->velocityRmsMmS && !Finite(*axis->velocityRmsMmS)) ||
            (axis->zone && (*axis->zone < 'A' || *axis->zone > 'D'))) {
            return false;
        }
    }
    return true;
}

// The database is opened first because a statement can only be prepared against tables that exist.
// The statements are declared after db_ in the class, so they are destroyed before the connection
// they belong to.
TrendWriter::TrendWriter(const std::string& path, int busyTimeoutMs) {
    OpenTrendForWriting(db_, path, busyTimeoutMs);
    insertSecond_ = SqliteStatement(db_, kInsertSecond);
    rollUpMinute_ = SqliteStatement(db_, kRollUpMinute);
    rollUpHour_ = SqliteStatement(db_, kRollUpHour);
    insertSensor_ = SqliteStatement(db_, kInsertSensor);
    findSensor_ = SqliteStatement(db_, kFindSensor);
    insertAlarm_ = SqliteStatement(db_, kInsertAlarm);
    clearAlarm_ = SqliteStatement(db_, kClearAlarm);
    closeStaleAlarms_ = SqliteStatement(db_, kCloseStaleAlarms);
    lastZone_ = SqliteStatement(db_, kLastZone);
    insertZoneChange_ = SqliteStatement(db_, kInsertZoneChange);
    pruneSeconds_ = SqliteStatement(db_, PruneLevelSql("trend_second").c_str());
    pruneMinutes_ = SqliteStatement(db_, PruneLevelSql("trend_minute").c_str());
    pruneHours_ = SqliteStatement(db_, PruneLevelSql("trend_hour").c_str());
    pruneZoneChanges_ = SqliteStatement(db_, kPruneZoneChanges);
    pruneAlarms_ = SqliteStatement(db_, kPruneAlarms);
}

void TrendWriter::Write(const std::vector<TrendEntry>& entries,
                        const std::vector<TrendSensorKey>& sensors) {
    // Rows written into a file that was deleted or moved away would vanish with it.
    int moved = 0;
    // This stands outside the try block: nothing has been written yet, so the caches remain true.
    // If SQLite cannot answer the question, the write goes ahead.
    if (sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
        moved != 0) {
        throw SqliteError(SQLITE_READONLY_DBMOVED, "the database file has moved");
    }
    try {
        // Declared inside the try block so that its destructor rolls back before the handler
        // clears the caches.
        Transaction transaction(db_);
        // A batch that threw earlier may have left its buckets here.
        touched_.clear();
        for (const TrendEntry& entry : entries) {
            const std::int64_t sensorId = SensorId(entry.sensor, sensors);
            const std::string_view axis = AxisText(static_cast<int>(entry.axis));
            switch (entry.kind) {
                case TrendEntry::Kind::Second:
                    WriteSecond(sensorId, entry.second);
                    break;
                case TrendEntry::Kind::AlarmRaised:
                    insertAlarm_.Bind(1, sensorId)
                        .Bind(2, axis)
                        .Bind(3, std::string_view(TrendAlarmLevelName(entry.level)))
                        .Bind(4, entry.timeMs)
                        .Bind(5, entry.valueMmS)
                        .Run();
                    break;
                case TrendEntry::Kind::AlarmCleared:
                    // Entries are applied in order, so an alarm raised and cleared in one batch
                    // works if the raise comes first. With no matching open alarm the update
                    // changes no row and is no error.
                    clearAlarm_.Bind(1, sensorId)
                        .Bind(2, axis)
                        .Bind(3, std::string_view(TrendAlarmLevelName(entry.level)))
                        .Bind(4, entry.timeMs)
                        .Run();
                    break;
                case TrendEntry::Kind::SensorStarted:
                    // For example, an alarm raised at 5000 with the axis's last second at 9000 and
                    // a start at 60000 is closed at 9000; with no later second it is closed at
                    // 5000, its own raising time.
                    closeStaleAlarms_.Bind(1, sensorId).Bind(2, entry.timeMs).Run();
                    break;
            }
        }
        // Each minute once, then each hour once from its minutes.
        std::sort(touched_.begin(), touched_.end());
        // unique drops only neighbouring duplicates, hence the sort. Sixty seconds of one minute
        // on three axes leave 180 items, of which 3 remain.
        touched_.erase(std::unique(touched_.begin(), touched_.end()), touched_.end());
        // Each summary is recomputed from the rows now in its bucket, not added to, so late or
        // replaced seconds are counted correctly. The end is exclusive.
        for (const auto& [sensorId, axis, start] : touched_) {
            rollUpMinute_.Bind(1, sensorId)
                .Bind(2, AxisText(axis))
                .Bind(3, start)
                .Bind(4, start + kTrendMinuteMs)
                .Run();
        }
        // Rounding down keeps the sorted order, so duplicates are still neighbours and no second
        // sort is needed. Minutes 3,540,000 and 3,600,000 become hours 0 and 3,600,000.
        for (auto& [sensorId, axis, start] : touched_) {
            start = TrendBucketStart(start, kTrendHourMs);
        }
        touched_.erase(std::unique(touched_.begin(), touched_.end()), touched_.end());
        for (const auto& [sensorId, axis, start] : touched_) {
            rollUpHour_.Bind(1, sensorId)
                .Bind(2, AxisText(axis))
                .Bind(3, start)
                .Bind(4, start + kTrendHourMs)
                .Run();
        }
        transaction.Commit();
    } catch (...) {
        // What was learnt inside the undone transaction may be untrue now.
        Forget();
        throw;
    }
}

void TrendWriter::WriteSecond(std::int64_t sensorId, const TrendSecond& second) {
    for (int axis = 0; axis < kTrendAxes; ++axis) {
        const auto& values = second.axes[axis];
        if (!values) {
            continue;
        }
        insertSecond_.Bind(1, sensorId)
            .Bind(2, AxisText(axis))
            .Bind(3, second.timeMs)
            .Bind(4, values->velocityRmsMmS)
            .Bind(5, values->accRmsG)
            .Bind(6, values->accPeakG)
            .Bind(7, values->dominantHz)
            .Bind(8, values->zone)
            .Run();
        NoteZone(sensorId, axis, second.timeMs, *values);
        // One item per axis and second, duplicates included; Write thins them out. A second at
        // 125,000 notes the minute starting at 120,000.
        touched_.emplace_back(sensorId, axis, TrendBucketStart(second.timeMs, kTrendMinuteMs));
    }
}

void TrendWriter::NoteZone(std::int64_t sensorId, int axis, TrendTimeMs timeMs,
                           const TrendAxisSecond& values) {
    const AxisKey key{sensorId, axis};
    auto known = zones_.find(key);
    if (known == zones_.end()) {
        // The first second of the axis since the database was opened continues the zone
        // of the one stored before it; the very first second of a trend is no change.
        lastZone_.Bind(1, sensorId).Bind(2, AxisText(axis)).Bind(3, timeMs);
        // Without an earlier row, the previous zone is set to the present one, so the comparison
        // below finds no change.
        const bool earlier = lastZone_.Step();
        const std::optional<char> previous = earlier ? lastZone_.OptionalLetter(0) : values.zone;
        // Reset ends the row, so the zone has to be copied out first.
        lastZone_.Reset();
        known = zones_.emplace(key, previous).first;
    }
    // An absent zone counts as a value of its own: B, none, B records two changes. The comparison
    // is with the zone written last, whatever its time.
    if (known->second != values.zone) {
        insertZoneChange_.Bind(1, sensorId)
            .Bind(2, timeMs)
            .Bind(3, AxisText(axis))
            .Bind(4, values.zone)
            .Bind(5, values.velocityRmsMmS)
            .Run();
        known->second = values.zone;
    }
}

std::int64_t TrendWriter::SensorId(std::uint32_t sensor,
                                   const std::vector<TrendSensorKey>& sensors) {
    // Once an id is cached, the key is no longer looked at, so an index must mean the same sensor
    // in every Write on this writer.
    if (sensor < sensorIds_.size() && sensorIds_[sensor]) {
        return *sensorIds_[sensor];
    }
    // An index beyond the list throws std::out_of_range, which undoes the batch like any other
    // failure.
    const TrendSensorKey& key = sensors.at(sensor);
    insertSensor_.Bind(1, std::string_view(key.port))
        .Bind(2, std::string_view(key.model))
        .Bind(3, key.address)
        .Run();
    findSensor_.Bind(1, std::string_view(key.port))
        .Bind(2, std::string_view(key.model))
        .Bind(3, key.address);
    if (!findSensor_.Step()) {
        findSensor_.Reset();
        throw SqliteError(SQLITE_INTERNAL, "the sensor just added is missing");
    }
    const std::int64_t id = findSensor_.Int(0);
    findSensor_.Reset();
    if (sensorIds_.size() <= sensor) {
        // Indexes skipped over stay empty and are looked up when they first appear: sensor 4
        // coming first makes five slots, four of them empty.
        sensorIds_.resize(sensor + 1);
    }
    sensorIds_[sensor] = id;
    return id;
}

bool TrendWriter::Prune(TrendTimeMs nowMs, const TrendRetention& retention, int limit) {
    std::vector<std::int64_t> sensorIds;
    {
        // The inner block finalizes this query before the deleting transaction starts.
        SqliteStatement list(db_, "SELECT id FROM trend_sensor");
        while (list.Step()) {
            sensorIds.push_back(list.Int(0));
        }
    }
    struct Level {
        SqliteStatement& statement;
        std::chrono::milliseconds keep;
        bool perAxis;
    };
    // A table without axes is visited once per sensor, with axis 0 as a filler. Binding ?2 still
    // works there, since SQLite accepts any index up to the highest parameter used.
    Level levels[] = {{pruneSeconds_, retention.seconds, true},
                      {pruneMinutes_, retention.minutes, true},
                      {pruneHours_, retention.hours, true},
                      {pruneZoneChanges_, retention.minutes, false},
                      {pruneAlarms_, retention.hours, false}};
    bool more = false;
    // A failure here needs no Forget: sensor rows are not deleted, so the cached ids hold after a
    // rollback.
    Transaction transaction(db_);
    for (const std::int64_t sensorId : sensorIds) {
        for (Level& level : levels) {
            if (level.keep.count() <= 0) {
                continue;
            }
            // With now at 1,000,000 and 600,000 to keep, the bound is 400,000; a row exactly at
            // the bound stays.
            const TrendTimeMs before = nowMs - level.keep.count();
            for (int axis = 0; axis < (level.perAxis ? kTrendAxes : 1); ++axis) {
                // PruneTable must be the left operand; the other way round, || would skip the
                // remaining tables once one had reached its limit.
                more = PruneTable(level.statement, sensorId, axis, before, limit) || more;
            }
        }
    }
    transaction.Commit();
    return more;
}

bool TrendWriter::PruneTable(SqliteStatement& statement, std::int64_t sensorId, int axis,
                             TrendTimeMs before, int limit) {
    statement.Bind(1, sensorId).Bind(2, AxisText(axis)).Bind(3, before).Bind(4, limit).Run();
    // Read this straight after Run, as it counts the rows of the connection's latest change.
    // Exactly `limit` deletions also give true, at the cost of one further call that may find
    // nothing. The limit must be above zero, or the answer is true each time.
    return sqlite3_changes(db_.get()) >= limit;
}

// Later writes look ids and zones up in the database again. A sensor first added in the undone
// batch has no row any more, and its cached id could otherwise end up on another sensor's rows.
void TrendWriter::Forget() {
    sensorIds_.clear();
    zones_.clear();
}

}  // namespace velmora
