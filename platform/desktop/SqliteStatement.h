#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct SqliteStatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
// A statement prepared once and run many times with bound values.
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementDeleter>;

// `sql` prepared on `db`; none when SQLite refuses it (sqlite3_errmsg says why).
SqliteStatement PrepareStatement(sqlite3* db, const char* sql);

// An SQL function's argument as text, without a copy; "" for none.
std::string_view ValueText(sqlite3_value* value);

// One run of a prepared statement: values are bound in order, and the
// statement is reset when the run is done with, so that it can run again.
// Texts are bound without a copy and must outlive the run.
class SqliteRun {
public:
    explicit SqliteRun(const SqliteStatement& statement) : statement_(statement.get()) {}
    ~SqliteRun();
    SqliteRun(const SqliteRun&) = delete;
    SqliteRun& operator=(const SqliteRun&) = delete;

    SqliteRun& Text(std::string_view text);
    SqliteRun& OptionalText(const std::optional<std::string>& text);
    SqliteRun& Number(std::optional<std::int64_t> number);
    // SQLITE_ROW or SQLITE_DONE, else an error code.
    int Step() { return sqlite3_step(statement_); }
    std::int64_t NumberAt(int column) const { return sqlite3_column_int64(statement_, column); }
    std::optional<std::int64_t> OptionalNumberAt(int column) const;
    std::optional<std::string> TextAt(int column) const;
    // The column's text without a copy, valid until the next step; "" for none.
    std::string_view TextViewAt(int column) const;

private:
    sqlite3_stmt* statement_;
    int index_ = 0;
};

}  // namespace platform
