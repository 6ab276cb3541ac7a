#pragma once

#include <spdlog/logger.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

// What SQLite keeps beside a database file, named after it.
inline constexpr std::string_view kSqliteJournalSuffixes[] = {"-wal", "-shm", "-journal"};

struct SqliteOpenOptions {
    // Added to SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE.
    int extraFlags = 0;
    int busyTimeoutMilliseconds = 1000;
    // The file system layer by its registered name; none for SQLite's default.
    const char* vfs = nullptr;
};

struct OpenedDatabase {
    SqliteHandle db;    // none when it cannot be opened
    std::string error;  // why not
};

// The database in `file` for reading and writing, made when missing, with
// `schema` run on it and checked. A file that holds no usable database
// (another kind of file, or a damaged one) would fail every later run too,
// and nothing can read it: it is moved aside with its journal as
// "<file>.corrupt-N", logged, and a new database started in its place. Other
// failures (a full disk, no access) leave the file as it is.
OpenedDatabase OpenSqliteDatabase(const std::filesystem::path& file, const char* schema,
                                  spdlog::logger& log, SqliteOpenOptions options = {});

}  // namespace platform
