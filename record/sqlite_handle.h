#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

// A failed SQLite call: the result code (extended) and SQLite's own words for it.
class SqliteError : public std::runtime_error {
  public:
    SqliteError(int code, const std::string& message, int systemErrno = 0)
        : std::runtime_error(message), code_(code), systemErrno_(systemErrno) {}
    int code() const { return code_; }
    // The operating system's errno behind an I/O or open failure, 0 when none.
    int systemErrno() const { return systemErrno_; }
    // The primary result code (SQLITE_BUSY for SQLITE_BUSY_SNAPSHOT, ...).
    int primary() const { return code_ & 0xff; }

  private:
    int code_;
    int systemErrno_;
};

// One database connection, closed with the object.
class SqliteConnection {
  public:
    SqliteConnection() = default;
    ~SqliteConnection() { Close(); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens `path` with SQLITE_OPEN_* `flags`; throws SqliteError.
    void Open(const std::string& path, int flags);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    sqlite3* get() const { return db_; }

    // Runs statements that return no rows we need; throws SqliteError.
    void Exec(const char* sql);
    // The first column of the first row of a one-value query, e.g. a PRAGMA.
    std::int64_t QueryInt(const char* sql);
    std::string QueryText(const char* sql);
    // Throws SqliteError for `code` unless it is SQLITE_OK.
    void Check(int code) const;

  private:
    sqlite3* db_ = nullptr;
};

// A prepared statement, reset after each use so that it holds no read lock.
class SqliteStatement {
  public:
    SqliteStatement() = default;
    SqliteStatement(const SqliteConnection& db, const char* sql);
    ~SqliteStatement() { sqlite3_finalize(stmt_); }
    SqliteStatement(SqliteStatement&& other) noexcept : stmt_(other.stmt_) {
        other.stmt_ = nullptr;
    }
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, int value) { return Bind(index, std::int64_t{value}); }
    SqliteStatement& Bind(int index, double value);
    SqliteStatement& Bind(int index, std::optional<double> value);
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& Bind(int index, std::optional<char> letter);

    // True for a row, false when done; throws SqliteError.
    [[nodiscard]] bool Step();
    // Steps a statement that returns no rows, then resets it.
    void Run();
    // Ends the current use and clears the bindings.
    void Reset();

    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    double Double(int column) const { return sqlite3_column_double(stmt_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::optional<double> OptionalDouble(int column) const;
    std::optional<char> OptionalLetter(int column) const;
    std::string Text(int column) const;

  private:
    SqliteStatement& Checked(int code);

    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace velmora
