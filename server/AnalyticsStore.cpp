#include "server/AnalyticsStore.h"

#include "engine/Quote.h"
#include "platform/Fnv1a.h"
#include "platform/SqliteDatabase.h"
#include "platform/SqliteStatement.h"
#include "server/WalCheckpointer.h"

#include <sqlite3.h>

#include <condition_variable>

namespace server {

namespace {

constexpr const char* kSchema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS requests (
    id INTEGER PRIMARY KEY,
    endpoint TEXT NOT NULL,
    body TEXT NOT NULL,
    record TEXT NOT NULL,
    type TEXT,
    record_order INTEGER,
    received_ms INTEGER NOT NULL,
    duplicate_of INTEGER NOT NULL,
    authorization TEXT NOT NULL DEFAULT '',
    record_key INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS rejections (
    reason TEXT PRIMARY KEY,
    count INTEGER NOT NULL
);
)sql";

using Statement = platform::SqliteStatement;
using Run = platform::SqliteRun;

// Name and count rows into a map; false when the query cannot run.
bool CountsOf(sqlite3* db, const char* query, std::map<std::string, std::int64_t>& counts) {
    const Statement statement = platform::PrepareStatement(db, query);
    if (!statement) return false;
    Run run(statement);
    int step;
    while ((step = run.Step()) == SQLITE_ROW) counts[run.TextAt(0).value_or("")] = run.NumberAt(1);
    return step == SQLITE_DONE;
}

// The counts as the file holds them, read once when it is opened.
std::optional<StoreCounts> LoadCounts(sqlite3* db) {
    StoreCounts counts;
    const Statement totals = platform::PrepareStatement(
        db, "SELECT COUNT(*), COUNT(NULLIF(duplicate_of, 0)) FROM requests");
    if (!totals) return std::nullopt;
    {
        Run run(totals);
        if (run.Step() != SQLITE_ROW) return std::nullopt;
        counts.accepted = run.NumberAt(0);
        counts.duplicates = run.NumberAt(1);
    }
    if (!CountsOf(db, "SELECT endpoint, COUNT(*) FROM requests GROUP BY endpoint",
                  counts.byEndpoint) ||
        !CountsOf(db, "SELECT type, COUNT(*) FROM requests WHERE type IS NOT NULL GROUP BY type",
                  counts.byType) ||
        !CountsOf(db, "SELECT reason, count FROM rejections", counts.rejections))
        return std::nullopt;
    return counts;
}

// What finds the earlier copies of a record: a key of its text, so that the
// index holds a number a row instead of a second copy of every record.
std::int64_t RecordKey(std::string_view record) {
    return static_cast<std::int64_t>(platform::Fnv1a(record));
}

bool HasColumn(sqlite3* db, const char* column) {
    const Statement query = platform::PrepareStatement(
        db, "SELECT COUNT(*) FROM pragma_table_info('requests') WHERE name = ?");
    if (!query) return false;
    Run run(query);
    run.Text(column);
    return run.Step() == SQLITE_ROW && run.NumberAt(0) > 0;
}

// A file from an earlier version gains what it lacks and keeps its rows: the
// signatures' column (empty for old rows), and the record keys, computed once
// for every row, with their index in place of the old index of whole records.
bool Upgrade(sqlite3* db) {
    if (!HasColumn(db, "authorization") &&
        sqlite3_exec(db, "ALTER TABLE requests ADD COLUMN authorization TEXT NOT NULL DEFAULT ''",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    if (!HasColumn(db, "record_key")) {
        auto key = [](sqlite3_context* context, int, sqlite3_value** values) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
            const auto size = static_cast<std::size_t>(sqlite3_value_bytes(values[0]));
            sqlite3_result_int64(context, RecordKey(std::string_view(text ? text : "", size)));
        };
        if (sqlite3_create_function(db, "nearmiss_record_key", 1,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, key, nullptr,
                                    nullptr) != SQLITE_OK ||
            sqlite3_exec(db,
                         "BEGIN; ALTER TABLE requests ADD COLUMN record_key INTEGER NOT NULL "
                         "DEFAULT 0; UPDATE requests SET record_key = nearmiss_record_key(record); "
                         "DROP INDEX IF EXISTS requests_by_record; COMMIT;",
                         nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    return sqlite3_exec(db, "CREATE INDEX IF NOT EXISTS requests_by_key ON requests (record_key)",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

struct AnalyticsStore::Statements {
    Statement begin, commit, rollback, insert, reject, after, lastId;
};

struct AnalyticsStore::Write {
    enum State { kWaiting, kLeading, kDone };

    const AcceptedRequest* request = nullptr;  // none: a rejection for `reason`
    std::string_view reason{};
    bool stored = false;
    std::string error{};
    // Under the store's queue lock. Each writer is woken alone: when its
    // batch is done, or to lead the next one.
    State state = kWaiting;
    std::condition_variable wake{};

    void Wake(State next) {
        state = next;
        wake.notify_one();
    }
};

std::unique_ptr<AnalyticsStore> AnalyticsStore::Open(const std::filesystem::path& file,
                                                     std::string& error, spdlog::logger* log) {
    static const auto quiet = std::make_shared<spdlog::logger>("store");
    platform::OpenedDatabase opened = platform::OpenSqliteDatabase(
        file, kSchema, log ? *log : *quiet, {SQLITE_OPEN_FULLMUTEX, 2000});
    sqlite3* db = opened.db.release();
    auto fail = [&](const std::string& why) {
        error = "cannot open the analytics database " + engine::Quote(file.string()) + ": " + why;
        // Closes once the statements prepared so far are finalized.
        sqlite3_close_v2(db);
        return nullptr;
    };
    if (!db) return fail(opened.error);
    if (!Upgrade(db)) return fail(sqlite3_errmsg(db));
    auto statements = std::make_unique<Statements>();
    const std::pair<Statement*, const char*> sql[] = {
        {&statements->begin, "BEGIN IMMEDIATE"},
        {&statements->commit, "COMMIT"},
        {&statements->rollback, "ROLLBACK"},
        // The latest copy of a record carries the count of those before it,
        // so a copy is numbered by one step down the index, however often
        // the record was replayed; counting them all made every write
        // slower the more copies there were.
        {&statements->insert,
         "INSERT INTO requests (endpoint, body, record, type, record_order, received_ms, "
         "authorization, record_key, duplicate_of) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
         "COALESCE((SELECT duplicate_of + 1 FROM requests WHERE record_key = ?8 AND record = ?3 "
         "ORDER BY id DESC LIMIT 1), 0)) RETURNING duplicate_of"},
        {&statements->reject,
         "INSERT INTO rejections (reason, count) VALUES (?, 1) "
         "ON CONFLICT (reason) DO UPDATE SET count = count + 1"},
        {&statements->after,
         "SELECT endpoint, body, record, type, record_order, received_ms, duplicate_of, "
         "authorization, id FROM requests WHERE id > ? ORDER BY id"},
        {&statements->lastId, "SELECT COALESCE(MAX(id), 0) FROM requests"},
    };
    for (const auto& [statement, text] : sql) {
        *statement = platform::PrepareStatement(db, text);
        if (!*statement) return fail(sqlite3_errmsg(db));
    }
    std::optional<StoreCounts> counts = LoadCounts(db);
    if (!counts) return fail(sqlite3_errmsg(db));
    std::unique_ptr<WalCheckpointer> checkpointer = WalCheckpointer::Start(db, file, error);
    if (!checkpointer) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return std::unique_ptr<AnalyticsStore>(
        new AnalyticsStore(db, std::move(statements), std::move(*counts), std::move(checkpointer)));
}

AnalyticsStore::AnalyticsStore(sqlite3* db, std::unique_ptr<Statements> statements,
                               StoreCounts counts, std::unique_ptr<WalCheckpointer> checkpointer)
    : db_(db),
      statements_(std::move(statements)),
      counts_(std::move(counts)),
      checkpointer_(std::move(checkpointer)) {}

AnalyticsStore::~AnalyticsStore() {
    checkpointer_.reset();
    statements_.reset();
    sqlite3_close(db_);
}

bool AnalyticsStore::Add(const AcceptedRequest& request, std::string& error) {
    Write write{.request = &request};
    return Commit(write, error);
}

bool AnalyticsStore::CountRejection(std::string_view reason, std::string& error) {
    Write write{.reason = reason};
    return Commit(write, error);
}

bool AnalyticsStore::Commit(Write& write, std::string& error) {
    std::unique_lock lock(queueMutex_);
    waiting_.push_back(&write);
    if (!committing_) {
        committing_ = true;
        write.state = Write::kLeading;
    }
    write.wake.wait(lock, [&] { return write.state != Write::kWaiting; });
    if (write.state == Write::kLeading) {
        // A transaction costs about the same for one row as for many, so the
        // leader takes everyone who queued while the last one was committing;
        // those who come meanwhile wait for the next.
        const std::vector<Write*> batch(waiting_.begin(), waiting_.end());
        waiting_.clear();
        lock.unlock();
        std::string batchError;
        const bool stored = WriteBatch(batch, batchError);
        lock.lock();
        for (Write* each : batch) {
            each->stored = stored;
            if (!stored) each->error = batchError;
            if (each != &write) each->Wake(Write::kDone);
        }
        if (waiting_.empty())
            committing_ = false;
        else
            waiting_.front()->Wake(Write::kLeading);
    }
    if (!write.stored) error = write.error;
    return write.stored;
}

bool AnalyticsStore::WriteBatch(const std::vector<Write*>& batch, std::string& error) {
    std::lock_guard lock(mutex_);
    auto fail = [&](std::string_view what) {
        error = std::string("the analytics database refused ") + std::string(what) + ": " +
                sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) Run(statements_->rollback).Step();
        return false;
    };
    if (Run(statements_->begin).Step() != SQLITE_DONE) return fail("a transaction");
    // Counted as the rows go in, and kept only if the transaction commits.
    StoreCounts counts;
    for (const Write* write : batch) {
        if (write->request) {
            const AcceptedRequest& request = *write->request;
            Run run(statements_->insert);
            run.Text(request.endpoint)
                .Text(request.body)
                .Text(request.record)
                .OptionalText(request.type)
                .Number(request.order)
                .Number(request.receivedMs)
                .Text(request.authorization)
                .Number(RecordKey(request.record));
            if (run.Step() != SQLITE_ROW) return fail("a request");
            const bool duplicate = run.NumberAt(0) > 0;
            if (run.Step() != SQLITE_DONE) return fail("a request");
            ++counts.accepted;
            counts.duplicates += duplicate ? 1 : 0;
            ++counts.byEndpoint[request.endpoint];
            if (request.type) ++counts.byType[*request.type];
        } else {
            Run run(statements_->reject);
            run.Text(write->reason);
            if (run.Step() != SQLITE_DONE) return fail("a rejection");
            ++counts.rejections[std::string(write->reason)];
        }
    }
    if (Run(statements_->commit).Step() != SQLITE_DONE) return fail("a transaction");
    counts_.accepted += counts.accepted;
    counts_.duplicates += counts.duplicates;
    for (const auto& [endpoint, n] : counts.byEndpoint) counts_.byEndpoint[endpoint] += n;
    for (const auto& [type, n] : counts.byType) counts_.byType[type] += n;
    for (const auto& [reason, n] : counts.rejections) counts_.rejections[reason] += n;
    return true;
}

StoreCounts AnalyticsStore::Counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

std::vector<StoredRequest> AnalyticsStore::Requests() const {
    std::vector<StoredRequest> stored;
    ForEachRequest(
        0, [&](std::int64_t, StoredRequest request) { stored.push_back(std::move(request)); });
    return stored;
}

void AnalyticsStore::ForEachRequest(std::int64_t afterId, const RequestVisitor& visit) const {
    std::lock_guard lock(mutex_);
    Run run(statements_->after);
    run.Number(afterId);
    while (run.Step() == SQLITE_ROW) {
        visit(run.NumberAt(8), {{.endpoint = run.TextAt(0).value_or(""),
                                 .body = run.TextAt(1).value_or(""),
                                 .record = run.TextAt(2).value_or(""),
                                 .type = run.TextAt(3),
                                 .order = run.OptionalNumberAt(4),
                                 .receivedMs = run.NumberAt(5),
                                 .authorization = run.TextAt(7).value_or("")},
                                static_cast<int>(run.NumberAt(6))});
    }
}

std::int64_t AnalyticsStore::LastRequestId() const {
    std::lock_guard lock(mutex_);
    Run run(statements_->lastId);
    return run.Step() == SQLITE_ROW ? run.NumberAt(0) : 0;
}

}  // namespace server
