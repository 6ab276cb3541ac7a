/*
 * Wraps prepared SQLite statements: PrepareStatement makes one, and a SqliteRun binds its values,
 * steps it and reads its columns. A run borrows the statement, which must outlive it, and two runs
 * of one statement must not overlap, as they would share its bindings and position.
 */
#include "platform/desktop/SqliteStatement.h"

namespace platform {

SqliteStatement PrepareStatement(sqlite3* db, const char* sql) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &prepared, nullptr) != SQLITE_OK) return nullptr;
    return SqliteStatement(prepared);
}

std::string_view ValueText(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    // The length is asked after the text, because fetching the text may convert the value and
    // change its byte count.
    return {text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

SqliteRun::~SqliteRun() {
    sqlite3_reset(statement_);
    // A reset keeps the bindings, and those made by Text point into the caller's memory.
    sqlite3_clear_bindings(statement_);
}

SqliteRun& SqliteRun::Text(std::string_view text) {
    // SQLite counts parameters from 1, so the index is raised before use.
    sqlite3_bind_text(statement_, ++index_, text.data(), static_cast<int>(text.size()),
                      SQLITE_STATIC);
    return *this;
}

SqliteRun& SqliteRun::OptionalText(const std::optional<std::string>& text) {
    if (text) return Text(*text);
    // NULL takes up a parameter too, so that later values keep their places.
    sqlite3_bind_null(statement_, ++index_);
    return *this;
}

SqliteRun& SqliteRun::Number(std::optional<std::int64_t> number) {
    if (number)
        sqlite3_bind_int64(statement_, ++index_, *number);
    else
        sqlite3_bind_null(statement_, ++index_);
    return *this;
}

std::optional<std::int64_t> SqliteRun::OptionalNumberAt(int column) const {
    // Read as a number, NULL would be 0.
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    return NumberAt(column);
}

std::optional<std::string> SqliteRun::TextAt(int column) const {
    // Tells NULL from an empty text, which TextViewAt does not.
    if (!sqlite3_column_text(statement_, column)) return std::nullopt;
    return std::string(TextViewAt(column));
}

std::string_view SqliteRun::TextViewAt(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

}  // namespace platform
