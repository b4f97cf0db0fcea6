/*
 * Answers queries on a trend file: its sensors, and the points, alarms and zone changes of a time
 * range. Open has to succeed first, as it prepares the statements that Query reuses. Query picks
 * the finest of three levels whose point count fits the limit, then reads points and events within
 * the same transaction. Each reused statement is reset after use, so that the next axis or query
 * starts with fresh bindings. The public methods run their work inside Guarded, which turns the
 * expected exceptions into false and an error text.
 */
#include "trend_reader.h"

#include <string_view>

#include "trend_schema.h"
#include "trend_writer.h"

namespace velmora {
namespace {

// Indexed by level, finest first; kBucketMs, the prepared statements and the cast to TrendLevel in
// Query all depend on this order.
constexpr const char* kTables[] = {"trend_second", "trend_minute", "trend_hour"};
constexpr TrendTimeMs kBucketMs[] = {1, kTrendMinuteMs, kTrendHourMs};

// The LIMIT sits in the inner query, so counting stops after ?5 rows however many the range holds.
std::string CountSql(const char* table) {
    return std::string("SELECT count(*) FROM (SELECT 1 FROM ") + table +
           " WHERE sensor_id = ?1 AND axis = ?2 AND t_ms >= ?3 AND t_ms < ?4 LIMIT ?5)";
}

// Gives a single second the same eleven columns as a roll-up row, so ReadPoints needs one decoder.
// The row stands for 1 second, IS NOT NULL yields 0 or 1 velocity seconds, and minimum, mean and
// maximum are the same value.
constexpr const char* kSecondPoints = R"sql(
SELECT t_ms, 1, velocity_rms_mm_s IS NOT NULL, velocity_rms_mm_s, velocity_rms_mm_s,
       velocity_rms_mm_s, acc_rms_g, acc_rms_g, acc_peak_g, dominant_hz, zone
FROM trend_second WHERE sensor_id = ?1 AND axis = ?2 AND t_ms >= ?3 AND t_ms < ?4
ORDER BY t_ms)sql";

// A table name cannot be a bound parameter, so it is joined into the text; the names come from
// kTables. The column order must match kSecondPoints.
std::string RollUpPointsSql(const char* table) {
    return std::string(
               "SELECT t_ms, seconds, velocity_seconds, velocity_min_mm_s, velocity_mean_mm_s, "
               "velocity_max_mm_s, acc_rms_mean_g, acc_rms_max_g, acc_peak_max_g, dominant_hz, "
               "zone_worst FROM ") +
           table + " WHERE sensor_id = ?1 AND axis = ?2 AND t_ms >= ?3 AND t_ms < ?4 ORDER BY t_ms";
}

// Selects alarms that overlap the range, not only those raised in it. For 1000 to 2000, one raised
// at 500 and cleared at 1000 is included, as is one raised at 500 and still open; one raised at
// 2000 is not.
constexpr const char* kAlarms = R"sql(
SELECT axis, level, raised_ms, value_mm_s, cleared_ms FROM trend_alarm
WHERE sensor_id = ?1 AND raised_ms < ?3 AND (cleared_ms IS NULL OR cleared_ms >= ?2)
ORDER BY raised_ms, id)sql";
constexpr const char* kZoneChanges = R"sql(
SELECT axis, t_ms, zone, velocity_rms_mm_s FROM trend_zone_change
WHERE sensor_id = ?1 AND t_ms >= ?2 AND t_ms < ?3 ORDER BY t_ms, axis)sql";

std::string_view AxisText(int axis) {
    static constexpr char kLetters[] = "XYZ";
    // The view points into a static array, so it stays valid after the return.
    return std::string_view(kLetters + axis, 1);
}

std::optional<TrendAxis> LetterAxis(std::optional<char> letter) {
    return letter ? TrendAxisFromLetter(*letter) : std::nullopt;
}

// A read transaction, so that every statement of a query sees the same moment.
class ReadSnapshot {
  public:
    // A plain BEGIN takes no lock yet; the moment seen is fixed by the first read after it.
    explicit ReadSnapshot(SqliteConnection& db) : db_(db) { db_.Exec("BEGIN"); }
    // Calls SQLite directly because Exec can throw, and this destructor also runs while an
    // exception is unwinding.
    ~ReadSnapshot() { sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr); }

  private:
    SqliteConnection& db_;
};

// Only the two exception types caught here become an error text; others pass through to the
// caller. On success the error string is left untouched.
template <typename Body>
bool Guarded(std::string* error, Body&& body) {
    try {
        body();
        return true;
    } catch (const SqliteError& failure) {
        *error = TrendFailureReason(failure, TrendAccess::Read);
    } catch (const TrendFileRefused& failure) {
        *error = failure.what();
    }
    return false;
}

}  // namespace

bool TrendReader::Open(const std::string& path, std::string* error) {
    return Guarded(error, [&] {
        OpenTrendForReading(db_, path);
        for (int level = 0; level < 3; ++level) {
            count_[level] = SqliteStatement(db_, CountSql(kTables[level]).c_str());
            // The temporary string lives until the end of this full expression, so its c_str stays
            // valid while the statement is prepared.
            points_[level] = SqliteStatement(
                db_, level == 0 ? kSecondPoints : RollUpPointsSql(kTables[level]).c_str());
        }
        alarms_ = SqliteStatement(db_, kAlarms);
        zoneChanges_ = SqliteStatement(db_, kZoneChanges);
    });
}

bool TrendReader::Sensors(std::vector<TrendSensorInfo>* sensors, std::string* error) {
    sensors->clear();
    return Guarded(error, [&] {
        // Declared before the statement, so the statement is finalized before the COMMIT runs.
        ReadSnapshot snapshot(db_);
        // Each axis's end is one step down its key; the oldest level left is the hours.
        SqliteStatement list(db_, R"sql(
SELECT id, port, model, address,
       (SELECT min(t_ms) FROM trend_hour WHERE sensor_id = s.id),
       max((SELECT max(t_ms) FROM trend_second WHERE sensor_id = s.id AND axis = 'X'),
           (SELECT max(t_ms) FROM trend_second WHERE sensor_id = s.id AND axis = 'Y'),
           (SELECT max(t_ms) FROM trend_second WHERE sensor_id = s.id AND axis = 'Z'))
FROM trend_sensor AS s ORDER BY id)sql");
        while (list.Step()) {
            TrendSensorInfo info;
            info.id = list.Int(0);
            info.key = {list.Text(1), list.Text(2), static_cast<int>(list.Int(3))};
            // NULL would read as 0, a real time in 1970, so the field is set only when there is a
            // value.
            if (!list.IsNull(4)) {
                info.firstMs = list.Int(4);
            }
            if (!list.IsNull(5)) {
                info.lastMs = list.Int(5);
            }
            sensors->push_back(std::move(info));
        }
    });
}

bool TrendReader::FindSensor(const TrendSensorKey& key, std::optional<std::int64_t>* id,
                             std::string* error) {
    // An unknown key is not a failure: the result is true with the id left empty.
    id->reset();
    return Guarded(error, [&] {
        SqliteStatement find(
            db_, "SELECT id FROM trend_sensor WHERE port = ?1 AND model = ?2 AND address = ?3");
        find.Bind(1, std::string_view(key.port))
            .Bind(2, std::string_view(key.model))
            .Bind(3, key.address);
        if (find.Step()) {
            *id = find.Int(0);
        }
    });
}

bool TrendReader::Query(const TrendQuery& query, TrendSeries* series, std::string* error) {
    *series = TrendSeries();
    return Guarded(error, [&] {
        ReadSnapshot snapshot(db_);
        int level = 0;
        // The hour level is taken without a test because nothing coarser exists, so its points may
        // exceed maxPoints.
        while (level < 2 && !FitsLevel(level, query)) {
            ++level;
        }
        // ReadEvents looks at this level, so it has to be set before that call.
        series->level = static_cast<TrendLevel>(level);
        ReadPoints(level, query, *series);
        ReadEvents(query, *series);
    });
}

bool TrendReader::FitsLevel(int level, const TrendQuery& query) {
    // Counting stops one past the limit, so a long range costs no more than a short one.
    const auto limit = static_cast<std::int64_t>(query.maxPoints);
    // The limit holds for each axis separately. With maxPoints 1000 the bound is 1001: a count of
    // 1000 fits, while 1001 sends Query on to the next level.
    SqliteStatement& count = count_[level];
    for (int axis = 0; axis < kTrendAxes; ++axis) {
        count.Bind(1, query.sensorId)
            .Bind(2, AxisText(axis))
            .Bind(3, TrendBucketStart(query.fromMs, kBucketMs[level]))
            .Bind(4, query.toMs)
            .Bind(5, limit + 1);
        const std::int64_t points = count.Step() ? count.Int(0) : 0;
        // Comes before the early return, so the statement is not left open when the level does not
        // fit.
        count.Reset();
        if (points > limit) {
            return false;
        }
    }
    return true;
}

void TrendReader::ReadPoints(int level, const TrendQuery& query, TrendSeries& series) {
    SqliteStatement& points = points_[level];
    for (int axis = 0; axis < kTrendAxes; ++axis) {
        // Uses the same bucket start and end as FitsLevel, so the rows read are those that were
        // counted.
        points.Bind(1, query.sensorId)
            .Bind(2, AxisText(axis))
            .Bind(3, TrendBucketStart(query.fromMs, kBucketMs[level]))
            .Bind(4, query.toMs);
        std::vector<TrendPoint>& out = series.axes[axis];
        while (points.Step()) {
            TrendPoint& point = out.emplace_back();
            point.timeMs = points.Int(0);
            point.seconds = static_cast<int>(points.Int(1));
            point.velocitySeconds = static_cast<int>(points.Int(2));
            // Velocity can be NULL and stays optional, so a missing value is not taken for 0 mm/s.
            point.velocityMinMmS = points.OptionalDouble(3);
            point.velocityMeanMmS = points.OptionalDouble(4);
            point.velocityMaxMmS = points.OptionalDouble(5);
            point.accRmsMeanG = points.Double(6);
            point.accRmsMaxG = points.Double(7);
            point.accPeakMaxG = points.Double(8);
            point.dominantHz = points.Double(9);
            point.zone = points.OptionalLetter(10);
        }
        points.Reset();
    }
}

void TrendReader::ReadEvents(const TrendQuery& query, TrendSeries& series) {
    alarms_.Bind(1, query.sensorId).Bind(2, query.fromMs).Bind(3, query.toMs);
    while (alarms_.Step()) {
        const auto axis = LetterAxis(alarms_.OptionalLetter(0));
        const auto level = TrendAlarmLevelFromName(alarms_.Text(1));
        if (!axis || !level) {
            continue;  // the table's checks keep other values out
        }
        TrendAlarm& alarm = series.alarms.emplace_back();
        alarm.axis = *axis;
        alarm.level = *level;
        alarm.raisedMs = alarms_.Int(2);
        alarm.valueMmS = alarms_.Double(3);
        // An alarm that has not ended has NULL here and keeps clearedMs unset.
        if (!alarms_.IsNull(4)) {
            alarm.clearedMs = alarms_.Int(4);
        }
    }
    alarms_.Reset();
    // Zones that flap at a boundary change every second: only the seconds level bounds them.
    if (series.level != TrendLevel::Seconds) {
        return;
    }
    // Unlike alarms, zone changes are instants, so only those from fromMs up to but not including
    // toMs are read.
    zoneChanges_.Bind(1, query.sensorId).Bind(2, query.fromMs).Bind(3, query.toMs);
    while (zoneChanges_.Step()) {
        const auto axis = LetterAxis(zoneChanges_.OptionalLetter(0));
        if (!axis) {
            continue;
        }
        TrendZoneChange& change = series.zoneChanges.emplace_back();
        change.axis = *axis;
        change.timeMs = zoneChanges_.Int(1);
        change.zone = zoneChanges_.OptionalLetter(2);
        change.velocityRmsMmS = zoneChanges_.OptionalDouble(3);
    }
    zoneChanges_.Reset();
}

}  // namespace velmora
