/*
 * Wraps SQLite connections and prepared statements in owning objects and turns failures of open,
 * prepare, bind and step into SqliteError. A connection has to be open before a statement is
 * prepared on it. After that a statement goes round a cycle: bind, Step until it returns false,
 * then Reset, with the column readers valid only while Step stands on a row. Connection failures
 * carry the connection's own message, while a failed bind carries the general text for its code.
 */
#include "sqlite_handle.h"

namespace velmora {

void SqliteConnection::Open(const std::string& path, int flags) {
    Close();
    const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        // SQLite hands out a connection even when the open fails; it only carries the error.
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        const int systemErrno = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
        // Close releases the handle and nulls db_, so the message and errno are copied out first
        // and IsOpen is false after a failed open.
        Close();
        throw SqliteError(code, message, systemErrno);
    }
    // From here on codes arrive in extended form, e.g. SQLITE_BUSY_SNAPSHOT as 517, which
    // primary() masks to 5, SQLITE_BUSY.
    sqlite3_extended_result_codes(db_, 1);
}

void SqliteConnection::Close() {
    // close_v2 never fails for a busy connection; it closes once the last statement goes.
    sqlite3_close_v2(db_);
    // The null makes a repeated Close harmless, which Open and the destructor rely on.
    db_ = nullptr;
}

void SqliteConnection::Exec(const char* sql) {
    Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

std::int64_t SqliteConnection::QueryInt(const char* sql) {
    SqliteStatement statement(*this, sql);
    // A query without rows also gives 0, so callers cannot tell it from a stored 0.
    return statement.Step() ? statement.Int(0) : 0;
}

std::string SqliteConnection::QueryText(const char* sql) {
    SqliteStatement statement(*this, sql);
    return statement.Step() ? statement.Text(0) : std::string();
}

void SqliteConnection::Check(int code) const {
    if (code != SQLITE_OK) {
        if (db_ == nullptr) {
            throw SqliteError(code, sqlite3_errstr(code));
        }
        throw SqliteError(code, sqlite3_errmsg(db_), sqlite3_system_errno(db_));
    }
}

SqliteStatement::SqliteStatement(const SqliteConnection& db, const char* sql) {
    // On an error SQLite leaves stmt_ null, so the throw leaks nothing although the destructor
    // will not run.
    db.Check(sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr));
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    return Checked(sqlite3_bind_int64(stmt_, index, value));
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
    return Checked(sqlite3_bind_double(stmt_, index, value));
}

SqliteStatement& SqliteStatement::Bind(int index, std::optional<double> value) {
    return value ? Bind(index, *value) : Checked(sqlite3_bind_null(stmt_, index));
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text before returning, so the view need not live
    // until Step; the letter overload, which passes a view of its own parameter, depends on this.
    return Checked(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT));
}

SqliteStatement& SqliteStatement::Bind(int index, std::optional<char> letter) {
    return letter ? Bind(index, std::string_view(&*letter, 1))
                  : Checked(sqlite3_bind_null(stmt_, index));
}

SqliteStatement& SqliteStatement::Checked(int code) {
    if (code != SQLITE_OK) {
        throw SqliteError(code, sqlite3_errstr(code));
    }
    return *this;
}

bool SqliteStatement::Step() {
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    // The statement's error is the connection's latest.
    sqlite3* db = sqlite3_db_handle(stmt_);
    // Everything is read before Reset, since the text behind sqlite3_errmsg may change with the
    // next SQLite call.
    const std::string message = sqlite3_errmsg(db);
    const int extended = sqlite3_extended_errcode(db);
    const int systemErrno = sqlite3_system_errno(db);
    Reset();
    throw SqliteError(extended != SQLITE_OK ? extended : code, message, systemErrno);
}

void SqliteStatement::Run() {
    while (Step()) {
    }
    Reset();
}

void SqliteStatement::Reset() {
    // The result is dropped because sqlite3_reset only repeats the error of the last step, which
    // Step has already thrown.
    sqlite3_reset(stmt_);
    // A reset alone would keep the old values bound for the next use.
    sqlite3_clear_bindings(stmt_);
}

std::optional<double> SqliteStatement::OptionalDouble(int column) const {
    if (IsNull(column)) {
        return std::nullopt;
    }
    return Double(column);
}

std::optional<char> SqliteStatement::OptionalLetter(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (text == nullptr || text[0] == 0) {
        return std::nullopt;
    }
    return static_cast<char>(text[0]);
}

std::string SqliteStatement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    // The byte count is asked for after the text, so it is the length of the UTF-8 form, and text
    // with embedded zeros stays whole.
    const int bytes = sqlite3_column_bytes(stmt_, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), bytes)
                           : std::string();
}

}  // namespace velmora
