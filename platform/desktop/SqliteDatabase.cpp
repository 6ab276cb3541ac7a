/*
 * Opens a SQLite database file, runs the caller's schema on it and checks it before handing it
 * out. TryOpen does one attempt and says whether its failure lies in the file's content or
 * elsewhere. On a content failure OpenSqliteDatabase moves the file and its write-ahead log aside
 * and tries once more on the now free path; other failures go back to the caller with the file
 * left in place.
 */
#include "platform/desktop/SqliteDatabase.h"

#include "platform/AtomicFile.h"
#include "platform/QuotePath.h"

#include <cstring>
#include <utility>

namespace platform {

namespace {

// What a database file that cannot be used says, as opposed to a disk or a
// folder that cannot be written.
bool Unusable(int code) {
    // Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267
    // & 0xff is 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

struct Attempt {
    OpenedDatabase opened;
    bool unusable = false;
};

Attempt TryOpen(const std::filesystem::path& file, const char* schema,
                const SqliteOpenOptions& options) {
    Attempt attempt;
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(
        file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | options.extraFlags,
        options.vfs);
    // Owned before the code is looked at, since SQLite usually gives a handle even when opening
    // fails, and that one must be closed too.
    SqliteHandle db(raw);
    auto fail = [&](int failure) {
        attempt.opened.error = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(failure);
        attempt.unusable = Unusable(failure);
        // The move is spelled out because attempt is captured by reference, and its database
        // handle cannot be copied.
        return std::move(attempt);
    };
    if (code != SQLITE_OK) return fail(code);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), options.busyTimeoutMilliseconds);
    // Opening hardly reads the file, so one of another kind shows up here. The schema runs on
    // every open and must accept tables that already exist.
    if (const int ran = sqlite3_exec(db.get(), schema, nullptr, nullptr, nullptr); ran != SQLITE_OK)
        return fail(ran);
    // A damaged page may only show when it is read; the check reads them all once.
    std::string verdict;
    const int checked = sqlite3_exec(
        db.get(), "PRAGMA quick_check(1)",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            return 0;
        },
        &verdict, nullptr);
    if (checked != SQLITE_OK) return fail(checked);
    // Damage comes back as a row of text while the call itself returns SQLITE_OK, so the flag is
    // set by hand.
    if (verdict != "ok") {
        attempt.opened.error = "it is damaged";
        attempt.unusable = true;
        return attempt;
    }
    attempt.opened.db = std::move(db);
    return attempt;
}

std::filesystem::path Beside(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path journal = file;
    journal += suffix;
    return journal;
}

}  // namespace

OpenedDatabase OpenSqliteDatabase(const std::filesystem::path& file, const char* schema,
                                  spdlog::logger& log, SqliteOpenOptions options) {
    Attempt first = TryOpen(file, schema, options);
    if (!first.unusable) return std::move(first.opened);
    // The failed connection was closed when TryOpen returned, so nothing here holds the file open
    // while it is renamed.
    const MovedAside moved = MoveAside(file, "corrupt");
    if (!moved.to) {
        first.opened.error += "; it cannot be moved aside: ";
        first.opened.error += std::strerror(moved.error);
        return std::move(first.opened);
    }
    // The old journal belongs to the old file; the shared-memory index is rebuilt.
    const std::filesystem::path wal = Beside(file, "-wal");
    std::error_code ignored;
    if (std::filesystem::exists(wal, ignored)) MoveAside(wal, "corrupt");
    std::filesystem::remove(Beside(file, "-shm"), ignored);
    log.error("{} holds no usable database ({}); moved it to {} and started a new one",
              QuotePath(file), first.opened.error, QuotePath(*moved.to));
    // There is no third attempt: whatever this one reports goes to the caller.
    return std::move(TryOpen(file, schema, options).opened);
}

}  // namespace platform
