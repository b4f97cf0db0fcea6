/*
 * Prepares a database connection for the trend and turns SQLite failures into short texts for the
 * user. Both open functions read the same header marks, application id, schema version and object
 * count, and throw when the file belongs to something else or has a newer schema. The writing side
 * goes on to set the journal mode and, inside one transaction, make the tables and stamp the
 * marks. Those marks are what later opens, for reading or writing, recognise the file by.
 */
#include "trend_schema.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace velmora {
namespace {

// Times are UTC milliseconds since the epoch; axes 'X', 'Y', 'Z'; zones 'A'..'D' or NULL.
// Roll-ups (minute, hour) begin at t_ms and summarise the seconds within.
constexpr const char* kCreateTables = R"sql(
CREATE TABLE IF NOT EXISTS trend_sensor(
    id INTEGER PRIMARY KEY,
    port TEXT NOT NULL,
    model TEXT NOT NULL,
    address INTEGER NOT NULL,
    UNIQUE(port, model, address));
CREATE TABLE IF NOT EXISTS trend_second(
    sensor_id INTEGER NOT NULL REFERENCES trend_sensor(id),
    axis TEXT NOT NULL CHECK(axis = 'X' OR axis = 'Y' OR axis = 'Z'),
    t_ms INTEGER NOT NULL,
    velocity_rms_mm_s REAL,
    acc_rms_g REAL NOT NULL,
    acc_peak_g REAL NOT NULL,
    dominant_hz REAL NOT NULL,
    zone TEXT CHECK(zone = 'A' OR zone = 'B' OR zone = 'C' OR zone = 'D'),
    PRIMARY KEY(sensor_id, axis, t_ms)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS trend_minute(
    sensor_id INTEGER NOT NULL REFERENCES trend_sensor(id),
    axis TEXT NOT NULL CHECK(axis = 'X' OR axis = 'Y' OR axis = 'Z'),
    t_ms INTEGER NOT NULL,
    seconds INTEGER NOT NULL,
    velocity_seconds INTEGER NOT NULL,
    velocity_min_mm_s REAL,
    velocity_mean_mm_s REAL,
    velocity_max_mm_s REAL,
    acc_rms_mean_g REAL NOT NULL,
    acc_rms_max_g REAL NOT NULL,
    acc_peak_max_g REAL NOT NULL,
    dominant_hz REAL NOT NULL,
    zone_worst TEXT
        CHECK(zone_worst = 'A' OR zone_worst = 'B' OR zone_worst = 'C' OR zone_worst = 'D'),
    PRIMARY KEY(sensor_id, axis, t_ms)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS trend_hour(
    sensor_id INTEGER NOT NULL REFERENCES trend_sensor(id),
    axis TEXT NOT NULL CHECK(axis = 'X' OR axis = 'Y' OR axis = 'Z'),
    t_ms INTEGER NOT NULL,
    seconds INTEGER NOT NULL,
    velocity_seconds INTEGER NOT NULL,
    velocity_min_mm_s REAL,
    velocity_mean_mm_s REAL,
    velocity_max_mm_s REAL,
    acc_rms_mean_g REAL NOT NULL,
    acc_rms_max_g REAL NOT NULL,
    acc_peak_max_g REAL NOT NULL,
    dominant_hz REAL NOT NULL,
    zone_worst TEXT
        CHECK(zone_worst = 'A' OR zone_worst = 'B' OR zone_worst = 'C' OR zone_worst = 'D'),
    PRIMARY KEY(sensor_id, axis, t_ms)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS trend_alarm(
    id INTEGER PRIMARY KEY,
    sensor_id INTEGER NOT NULL REFERENCES trend_sensor(id),
    axis TEXT NOT NULL CHECK(axis = 'X' OR axis = 'Y' OR axis = 'Z'),
    level TEXT NOT NULL CHECK(level = 'alert' OR level = 'danger'),
    raised_ms INTEGER NOT NULL,
    value_mm_s REAL NOT NULL,
    cleared_ms INTEGER);
CREATE INDEX IF NOT EXISTS trend_alarm_by_time ON trend_alarm(sensor_id, raised_ms);
CREATE TABLE IF NOT EXISTS trend_zone_change(
    sensor_id INTEGER NOT NULL REFERENCES trend_sensor(id),
    t_ms INTEGER NOT NULL,
    axis TEXT NOT NULL CHECK(axis = 'X' OR axis = 'Y' OR axis = 'Z'),
    zone TEXT CHECK(zone = 'A' OR zone = 'B' OR zone = 'C' OR zone = 'D'),
    velocity_rms_mm_s REAL,
    PRIMARY KEY(sensor_id, t_ms, axis)) WITHOUT ROWID;
)sql";

// What tells a new file, a trend database and a foreign one apart. SQLite reports application id 0
// for any file that never set one, so the object count is needed to tell an empty file from
// another program's.
struct FileMarks {
    std::int64_t applicationId = 0;
    std::int64_t version = 0;
    std::int64_t objects = 0;
};

// The three values come from separate statements. Unless the caller holds a transaction, another
// program may change the file between them, so a decision to create tables has to be made again
// under the write lock.
FileMarks ReadMarks(SqliteConnection& db) {
    FileMarks marks;
    marks.applicationId = db.QueryInt("PRAGMA application_id");
    marks.version = db.QueryInt("PRAGMA user_version");
    marks.objects = db.QueryInt("SELECT count(*) FROM sqlite_schema");
    return marks;
}

// True when the tables must still be made; throws when the file is not ours to use.
bool NeedsTables(const FileMarks& marks) {
    // Id 0 with no objects is a fresh file and gets tables; id 0 with, say, five objects falls
    // through to the refusal below.
    if (marks.applicationId == 0 && marks.objects == 0) {
        return true;
    }
    if (marks.applicationId != kTrendApplicationId) {
        throw TrendFileRefused("the file is another program's database");
    }
    // With schema version 1, a file marked 2 is refused, a file marked 0 returns true below and a
    // file marked 1 returns false.
    if (marks.version > kTrendSchemaVersion) {
        throw TrendFileRefused("the database was written by a newer Velmora (schema " +
                               std::to_string(marks.version) + ")");
    }
    return marks.version < kTrendSchemaVersion;
}

// Gives an empty string for errno 0, which callers take as the sign to use SQLite's own message
// instead.
std::string SystemText(int systemErrno) {
    return systemErrno != 0 ? std::generic_category().message(systemErrno) : std::string();
}

}  // namespace

void OpenTrendForWriting(SqliteConnection& db, const std::string& path, int busyTimeoutMs) {
    std::error_code ec;
    // A bare file name such as "trend.sqlite" has an empty parent path, and then there is no
    // folder to make.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        // A failure shows up as the open's own error just below.
        std::filesystem::create_directories(folder, ec);
    }
    // NOMUTEX drops SQLite's own locking of the connection, so two threads must not use it at the
    // same time.
    db.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    // A file the process may not write is opened read-only without a word: say so now.
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        throw SqliteError(SQLITE_READONLY, "attempt to write a readonly database");
    }
    // Set before the first statement that reads the file, so that the header reads below also wait
    // for a lock instead of failing at once.
    db.Check(sqlite3_busy_timeout(db.get(), busyTimeoutMs));
    // Reading the header finds a file that is not a database before anything is written.
    if (!NeedsTables(ReadMarks(db)) && db.QueryText("PRAGMA journal_mode") == "wal") {
        // The synchronous setting belongs to the connection and is not kept in the file, so this
        // early way out must set it as well. Leaving here spares a ready database the write lock.
        db.Exec("PRAGMA synchronous = NORMAL");
        return;
    }
    // SQLite answers with the mode now in force and does not have to fail when it keeps the old
    // one, hence the comparison. The switch cannot be made inside a transaction, so it comes
    // before BEGIN. A foreign file never gets this far, as NeedsTables has thrown by then.
    if (db.QueryText("PRAGMA journal_mode = WAL") != "wal") {
        throw SqliteError(SQLITE_READONLY, "cannot switch the database to write-ahead logging");
    }
    db.Exec("PRAGMA synchronous = NORMAL");
    // IMMEDIATE takes the write lock at once, so nobody else can create the tables between the
    // check and the CREATE statements.
    db.Exec("BEGIN IMMEDIATE");
    try {
        // Another program may have made the tables while we waited for the lock.
        if (NeedsTables(ReadMarks(db))) {
            db.Exec(kCreateTables);
            db.Exec(("PRAGMA application_id = " + std::to_string(kTrendApplicationId)).c_str());
            db.Exec(("PRAGMA user_version = " + std::to_string(kTrendSchemaVersion)).c_str());
        }
        db.Exec("COMMIT");
    } catch (...) {
        // Called directly with its result ignored, so that a failing rollback cannot replace the
        // exception that is passed on.
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void OpenTrendForReading(SqliteConnection& db, const std::string& path) {
    // Without the CREATE flag a missing file is an error and is not created empty.
    db.Open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    const FileMarks marks = ReadMarks(db);
    if (marks.applicationId != kTrendApplicationId) {
        // A file with no objects may be one that a writer has created but not yet filled, so it
        // gets a milder reason than a foreign database.
        throw TrendFileRefused(marks.objects == 0 ? "the database holds no trend yet"
                                                  : "the file is another program's database");
    }
    if (marks.version > kTrendSchemaVersion) {
        throw TrendFileRefused("the database was written by a newer Velmora (schema " +
                               std::to_string(marks.version) + ")");
    }
}

std::string TrendFailureReason(const SqliteError& error, TrendAccess access) {
    const std::string system = SystemText(error.systemErrno());
    const std::string cannot =
        access == TrendAccess::Write ? "cannot write the database: " : "cannot read the database: ";
    // The primary code groups SQLite's extended codes, so one case covers a whole family; the full
    // code is looked at where one member needs its own text.
    switch (error.primary()) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "the database is locked by another program";
        case SQLITE_READONLY:
            // DBMOVED is an extended code of READONLY, so it has to be tested inside this case,
            // before the general answer.
            if (error.code() == SQLITE_READONLY_DBMOVED) {
                return "the database was moved or deleted";
            }
            return "the database is read-only";
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_CORRUPT:
            return std::string("the database is damaged: ") + error.what();
        case SQLITE_NOTADB:
            return "the file is not a database";
        case SQLITE_CANTOPEN:
            return "cannot open the database: " + (system.empty() ? error.what() : system);
        case SQLITE_IOERR:
            // A full disk can also surface as a failed write with ENOSPC, and the user should read
            // the same text as for SQLITE_FULL.
            if (error.systemErrno() == ENOSPC) {
                return "the disk is full";
            }
            return cannot + (system.empty() ? error.what() : system);
        default:
            return cannot + error.what();
    }
}

}  // namespace velmora
