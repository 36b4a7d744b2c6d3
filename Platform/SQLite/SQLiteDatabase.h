#pragma once
// A thin layer over libsqlite3 for the platform's stores. Statements are fixed texts: every value goes
// in as a bound parameter, never into the text, so nothing a store holds or a caller passes can change
// what a statement does. Databases are opened defensively (no triggers, views or functions from the
// file's own schema run), since a file on disk is outside input.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

enum class SQLiteType { Integer, Real, Text, Blob, Null };

class SQLiteStatement {
public:
    SQLiteStatement(SQLiteStatement&& other) noexcept;
    SQLiteStatement& operator=(SQLiteStatement&& other) noexcept;
    ~SQLiteStatement();

    // Parameters count from 1, as in the statement's text ("?1" or "?" in order).
    SQLiteStatement& bind(int index, int64_t value);
    SQLiteStatement& bind(int index, double value);
    SQLiteStatement& bind(int index, std::string_view text);
    SQLiteStatement& bindBlob(int index, std::span<const uint8_t> bytes);
    SQLiteStatement& bindNull(int index);

    // Runs the statement to its next row: true while there is one. false at the end or on an error
    // (failed() tells which); the error is the database's.
    bool step();
    // Runs a statement without rows: whether it succeeded.
    bool run();
    bool failed() const { return failed_; }
    // Clears the bindings and rewinds, for another run.
    void reset();

    SQLiteType columnType(int column) const;
    int64_t columnInteger(int column) const;
    double columnReal(int column) const;
    std::string columnText(int column) const;
    std::vector<uint8_t> columnBlob(int column) const;

private:
    friend class SQLiteDatabase;
    explicit SQLiteStatement(sqlite3_stmt* statement) : statement_(statement), failed_(!statement) {}
    sqlite3_stmt* statement_;
    bool failed_;
};

class SQLiteDatabase {
public:
    // Opens the database at the path, creating the file when missing, and checks that it reads as a
    // database. nullptr, with the reason, when it does not.
    static std::unique_ptr<SQLiteDatabase> open(const std::string& path, std::string* error);
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    // A statement of a fixed text (a literal). A statement that does not compile fails its first step.
    template <size_t N>
    SQLiteStatement prepare(const char (&sql)[N]) {
        return prepareText(sql);
    }
    // Runs fixed statements without parameters (the schema); whether all succeeded.
    template <size_t N>
    bool execute(const char (&sql)[N]) {
        return executeText(sql);
    }
    bool begin() { return execute("BEGIN IMMEDIATE"); }
    bool commit() { return execute("COMMIT"); }
    void rollback() { execute("ROLLBACK"); }

    // Renames the database file at the path and its journal files to a new name beside it, so that a
    // new database can start there: the new path of the database file, empty when it could not be moved.
    static std::string moveAside(const std::string& path);

    int64_t lastInsertRowID() const;
    // The database's last error message.
    std::string errorMessage() const;
    const std::string& path() const { return path_; }

private:
    SQLiteDatabase(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    SQLiteStatement prepareText(const char* sql);
    bool executeText(const char* sql);
    sqlite3* db_;
    std::string path_;
};
