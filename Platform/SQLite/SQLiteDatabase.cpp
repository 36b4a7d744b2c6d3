/*
 * Wraps libsqlite3 in two owning classes: SQLiteDatabase holds the connection and prepares
 * statements from fixed texts, and SQLiteStatement owns one prepared statement and records any
 * bind or step error in a failed_ flag that stays set. A caller binds parameters, steps through
 * the rows reading columns, and may reset() to run the statement again. Opening configures the
 * connection defensively and checks the file by reading its schema. moveAside renames a database
 * and its journal files so that a new one can start at the path.
 */
#include "Platform/SQLite/SQLiteDatabase.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "Platform/System/ApplicationHome.h"

// The moved-from statement is left with a null handle, so its destructor's sqlite3_finalize does
// nothing and the handle is finalized exactly once.
SQLiteStatement::SQLiteStatement(SQLiteStatement&& other) noexcept
    : statement_(other.statement_), failed_(other.failed_) {
    other.statement_ = nullptr;
}

SQLiteStatement& SQLiteStatement::operator=(SQLiteStatement&& other) noexcept {
    if (this != &other) {
        // This statement's own handle is finalized before the other's is taken; a null handle
        // makes the call a no-op.
        sqlite3_finalize(statement_);
        statement_ = other.statement_;
        failed_ = other.failed_;
        other.statement_ = nullptr;
    }
    return *this;
}

SQLiteStatement::~SQLiteStatement() { sqlite3_finalize(statement_); }

SQLiteStatement& SQLiteStatement::bind(int index, int64_t value) {
    // A bind error, such as an index beyond the statement's parameters, marks the statement
    // failed, so its next step returns false without running it.
    if (statement_ && sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

SQLiteStatement& SQLiteStatement::bind(int index, double value) {
    if (statement_ && sqlite3_bind_double(statement_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

SQLiteStatement& SQLiteStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string_view need only live until this
    // call returns.
    if (statement_ && sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                          SQLITE_UTF8) != SQLITE_OK) {
        failed_ = true;
    }
    return *this;
}

SQLiteStatement& SQLiteStatement::bindBlob(int index, std::span<const uint8_t> bytes) {
    // An empty blob is still a blob, not null.
    static const uint8_t none = 0;
    // sqlite3_bind_blob64 binds NULL when given a null pointer, which an empty span's data() may
    // be. Pointing at a static byte with length 0 binds a zero-length blob instead.
    if (statement_ && sqlite3_bind_blob64(statement_, index, bytes.empty() ? &none : bytes.data(), bytes.size(),
                                          SQLITE_TRANSIENT) != SQLITE_OK) {
        failed_ = true;
    }
    return *this;
}

SQLiteStatement& SQLiteStatement::bindNull(int index) {
    if (statement_ && sqlite3_bind_null(statement_, index) != SQLITE_OK) failed_ = true;
    return *this;
}

bool SQLiteStatement::step() {
    // A failed statement yields no rows until reset(), so a failed bind stops the run before
    // SQLite executes anything.
    if (!statement_ || failed_) return false;
    int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    // SQLITE_DONE is the normal end, and any other code (busy, constraint and so on) is recorded
    // as a failure.
    if (result != SQLITE_DONE) failed_ = true;
    return false;
}

bool SQLiteStatement::run() {
    // Steps until no row remains; any rows the statement produces are discarded.
    while (step()) {
    }
    return !failed_;
}

void SQLiteStatement::reset() {
    // A statement that never compiled keeps failed_ set through a reset.
    if (!statement_) return;
    // sqlite3_reset rewinds the statement and sqlite3_clear_bindings sets every parameter back to
    // NULL, so no value from the last run carries into the next.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    failed_ = false;
}

SQLiteType SQLiteStatement::columnType(int column) const {
    // This is meaningful only after step() returned true. It gives the type of the value in the
    // current row, and SQLITE_NULL falls to the default.
    switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER: return SQLiteType::Integer;
        case SQLITE_FLOAT: return SQLiteType::Real;
        case SQLITE_TEXT: return SQLiteType::Text;
        case SQLITE_BLOB: return SQLiteType::Blob;
        default: return SQLiteType::Null;
    }
}

int64_t SQLiteStatement::columnInteger(int column) const { return sqlite3_column_int64(statement_, column); }

double SQLiteStatement::columnReal(int column) const { return sqlite3_column_double(statement_, column); }

std::string SQLiteStatement::columnText(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    // The length is read after the text so that it counts the bytes of the text just produced. A
    // NULL column gives an empty string.
    int length = sqlite3_column_bytes(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length)) : std::string();
}

std::vector<uint8_t> SQLiteStatement::columnBlob(int column) const {
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
    int length = sqlite3_column_bytes(statement_, column);
    // A NULL column and a zero-length blob both give an empty vector.
    return bytes ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>();
}

std::unique_ptr<SQLiteDatabase> SQLiteDatabase::open(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    // NOMUTEX opens the connection without its own mutex, so one SQLiteDatabase must not be used
    // from two threads at once.
    int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
    // sqlite3_open_v2 can return a handle even when it fails. Wrapping it first lets the
    // unique_ptr close it on every early return.
    std::unique_ptr<SQLiteDatabase> database(db ? new SQLiteDatabase(db, path) : nullptr);
    if (result != SQLITE_OK) {
        // sqlite3_errmsg needs a handle. Without one, sqlite3_errstr describes the result code
        // alone.
        if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // Defensive mode blocks writes that can corrupt the file. With an untrusted schema, functions
    // are not run from the schema, and triggers and views are switched off.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // A locked database is retried for up to 2000 ms before a statement reports SQLITE_BUSY.
    sqlite3_busy_timeout(db, 2000);
    // A file that is no database fails here rather than at the first read.
    if (!database->execute("SELECT count(*) FROM sqlite_schema")) {
        if (error) *error = database->errorMessage();
        return nullptr;
    }
    return database;
}

SQLiteDatabase::~SQLiteDatabase() { sqlite3_close_v2(db_); }

SQLiteStatement SQLiteDatabase::prepareText(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    // A length of -1 makes SQLite read up to the terminating null. On failure the statement is
    // wrapped with a null handle, which the constructor marks as failed, and errorMessage() holds
    // SQLite's reason until the next call on the connection.
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    return SQLiteStatement(statement);
}

bool SQLiteDatabase::executeText(const char* sql) {
    // sqlite3_exec runs each statement of the text in turn and stops at the first that fails.
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int64_t SQLiteDatabase::lastInsertRowID() const { return sqlite3_last_insert_rowid(db_); }

std::string SQLiteDatabase::errorMessage() const { return sqlite3_errmsg(db_); }

std::string SQLiteDatabase::moveAside(const std::string& path) {
    // The database as any kept file is set aside, and its journals beside it under the same name.
    std::string target = ApplicationHome::setAside(path);
    // An empty target means the database file was not moved, so its journals are left where they
    // are.
    if (target.empty()) return target;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        // Missing journals and rename errors are ignored: the result reports only where the
        // database file itself went.
        if (std::filesystem::exists(path + suffix, ignored)) std::filesystem::rename(path + suffix, target + suffix, ignored);
    }
    return target;
}
