#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "sqlite_handle.h"

namespace velmora {

// The mark of a trend database in the file's header (PRAGMA application_id: "VmTr").
constexpr std::int32_t kTrendApplicationId = 0x566d5472;
// PRAGMA user_version of the tables below; a later Velmora that changes them counts up.
constexpr int kTrendSchemaVersion = 1;

// A file we must not write into: another program's database, or a newer schema.
class TrendFileRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Opens the trend database for writing, creating the file, its folder and the tables when
// missing: WAL journal, synchronous NORMAL (a killed program loses no committed row), and
// `busyTimeoutMs` of waiting for another program's lock. Throws SqliteError or
// TrendFileRefused.
void OpenTrendForWriting(SqliteConnection& db, const std::string& path, int busyTimeoutMs);

// Opens an existing trend database read-only. Throws SqliteError or TrendFileRefused.
void OpenTrendForReading(SqliteConnection& db, const std::string& path);

// A short reason for the user, e.g. "the database is locked by another program".
enum class TrendAccess { Read, Write };
std::string TrendFailureReason(const SqliteError& error, TrendAccess access = TrendAccess::Write);

}  // namespace velmora
