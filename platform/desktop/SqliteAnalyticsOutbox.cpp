#include "platform/desktop/SqliteAnalyticsOutbox.h"

#include "engine/Quote.h"
#include "platform/Fnv1a.h"
#include "platform/SqliteDatabase.h"

#include <utility>

namespace platform {

namespace {

constexpr const char* kSchema = R"sql(
-- Only the data folder's owner opens the outbox: holding the file saves a
-- frame's commit its locks and the shared-memory index.
PRAGMA locking_mode = EXCLUSIVE;
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS requests (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    -- the endpoint path; earlier files hold whole addresses, read the same way
    url TEXT NOT NULL,
    data TEXT NOT NULL,
    key INTEGER NOT NULL,
    stage INTEGER NOT NULL,
    try_count INTEGER NOT NULL,
    last_try_ts INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS requests_by_stage ON requests (stage, id);
CREATE INDEX IF NOT EXISTS requests_by_key ON requests (key);
)sql";

// What the last run left: nothing is in either list or in flight any more.
constexpr const char* kRecover = R"sql(
UPDATE requests SET stage = 0 WHERE stage = 1;
UPDATE requests SET stage = 4, try_count = 0, last_try_ts = 0 WHERE stage IN (2, 3, 4);
)sql";

// The endpoint, a separator and the record: finds a request by its content
// without indexing whole records.
std::int64_t KeyOf(std::string_view url, std::string_view data) {
    return static_cast<std::int64_t>(Fnv1a(data, Fnv1a(std::string_view("\0", 1), Fnv1a(url))));
}

std::int64_t StageNumber(OutboxStage stage) { return static_cast<std::int64_t>(stage); }

}  // namespace

struct SqliteAnalyticsOutbox::Statements {
    SqliteStatement begin, commit, insert, find, stageOf, update, setStage, remove, select, move,
        reset, counts, every;
};

std::unique_ptr<SqliteAnalyticsOutbox> SqliteAnalyticsOutbox::Open(
    const std::filesystem::path& file, std::shared_ptr<spdlog::logger> log) {
    OpenedDatabase opened = OpenSqliteDatabase(file, kSchema, *log);
    sqlite3* db = opened.db.get();
    auto fail = [&](std::string_view why) {
        log->error("the analytics outbox {} cannot be opened ({}); unsent requests live in memory",
                   engine::Quote(file.string()), why);
        return nullptr;
    };
    if (!db) return fail(opened.error);
    if (sqlite3_exec(db, kRecover, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(db));
    auto statements = std::make_unique<Statements>();
    const std::pair<SqliteStatement*, const char*> sql[] = {
        {&statements->begin, "BEGIN"},
        {&statements->commit, "COMMIT"},
        {&statements->insert,
         "INSERT INTO requests (url, data, key, stage, try_count, last_try_ts) "
         "VALUES (?, ?, ?, ?, 0, 0)"},
        {&statements->find,
         "SELECT id FROM requests WHERE key = ? AND url = ? AND data = ? ORDER BY id LIMIT 1"},
        {&statements->stageOf, "SELECT stage FROM requests WHERE id = ?"},
        {&statements->update,
         "UPDATE requests SET stage = ?, try_count = ?, last_try_ts = ? WHERE id = ?"},
        {&statements->setStage, "UPDATE requests SET stage = ? WHERE id = ?"},
        {&statements->remove, "DELETE FROM requests WHERE id = ?"},
        {&statements->select,
         "SELECT id, url, data, try_count, last_try_ts FROM requests WHERE stage = ? "
         "ORDER BY id LIMIT ?"},
        {&statements->move, "UPDATE requests SET stage = ? WHERE stage = ? AND id <= ?"},
        {&statements->reset,
         "UPDATE requests SET stage = ?, try_count = 0, last_try_ts = 0 WHERE stage = ?"},
        {&statements->counts, "SELECT stage, COUNT(*) FROM requests GROUP BY stage"},
        {&statements->every, "SELECT url, data FROM requests ORDER BY id"},
    };
    for (const auto& [statement, text] : sql) {
        *statement = PrepareStatement(db, text);
        if (!*statement) return fail(sqlite3_errmsg(db));
    }
    std::unique_ptr<SqliteAnalyticsOutbox> outbox(
        new SqliteAnalyticsOutbox(std::move(opened.db), std::move(statements), std::move(log)));
    outbox->CountStages();
    return outbox;
}

SqliteAnalyticsOutbox::SqliteAnalyticsOutbox(SqliteHandle db,
                                             std::unique_ptr<Statements> statements,
                                             std::shared_ptr<spdlog::logger> log)
    : db_(std::move(db)), statements_(std::move(statements)), log_(std::move(log)) {}

SqliteAnalyticsOutbox::~SqliteAnalyticsOutbox() {
    Commit();
    // Statements first: a database with statements left open does not close.
    statements_.reset();
}

bool SqliteAnalyticsOutbox::Begin() {
    if (!sqlite3_get_autocommit(db_.get())) return true;
    SqliteRun run(statements_->begin);
    if (run.Step() == SQLITE_DONE) return true;
    Refused("a transaction");
    return false;
}

void SqliteAnalyticsOutbox::Refused(const char* what) {
    log_->error("the analytics outbox refused {}: {}", what, sqlite3_errmsg(db_.get()));
}

std::int64_t SqliteAnalyticsOutbox::Add(std::string_view endpoint, std::string_view data,
                                        OutboxStage stage) {
    if (!Begin()) return 0;
    SqliteRun run(statements_->insert);
    run.Text(endpoint).Text(data).Number(KeyOf(endpoint, data)).Number(StageNumber(stage));
    if (run.Step() != SQLITE_DONE) {
        Refused("a request");
        return 0;
    }
    ++CountAt(stage);
    const std::int64_t id = sqlite3_last_insert_rowid(db_.get());
    Place(id, stage);
    return id;
}

namespace {
bool InWindow(OutboxStage stage) {
    return stage == OutboxStage::Queued || stage == OutboxStage::Sent ||
           stage == OutboxStage::Retrying;
}
}  // namespace

void SqliteAnalyticsOutbox::Place(std::int64_t id, OutboxStage stage) {
    if (InWindow(stage))
        window_[id] = stage;
    else
        window_.erase(id);
}

std::int64_t SqliteAnalyticsOutbox::Find(std::string_view endpoint, std::string_view data) {
    SqliteRun run(statements_->find);
    run.Number(KeyOf(endpoint, data)).Text(endpoint).Text(data);
    return run.Step() == SQLITE_ROW ? run.NumberAt(0) : 0;
}

std::optional<OutboxStage> SqliteAnalyticsOutbox::StageOf(std::int64_t id) {
    if (auto found = window_.find(id); found != window_.end()) return found->second;
    SqliteRun run(statements_->stageOf);
    run.Number(id);
    if (run.Step() != SQLITE_ROW) return std::nullopt;
    const std::int64_t stage = run.NumberAt(0);
    if (stage < 0 || stage >= kOutboxStages) return std::nullopt;
    return static_cast<OutboxStage>(stage);
}

void SqliteAnalyticsOutbox::Update(std::int64_t id, OutboxStage stage, std::int32_t tryCount,
                                   std::int64_t lastTryTS) {
    const std::optional<OutboxStage> was = StageOf(id);
    if (!was) return;
    // Tries and times only matter to a request that waits in the file for a
    // place in the retry list: every other stage starts again from none
    // after a restart. A move within the window changes the stage alone.
    const bool parked = stage == OutboxStage::Parked;
    if (!parked && stage == *was) return;
    if (!Begin()) return;
    SqliteRun run(parked ? statements_->update : statements_->setStage);
    run.Number(StageNumber(stage));
    if (parked) run.Number(tryCount).Number(lastTryTS);
    run.Number(id);
    if (run.Step() != SQLITE_DONE) return Refused("a change of a request");
    --CountAt(*was);
    ++CountAt(stage);
    Place(id, stage);
}

void SqliteAnalyticsOutbox::Remove(std::int64_t id) {
    const std::optional<OutboxStage> was = StageOf(id);
    if (!was || !Begin()) return;
    SqliteRun run(statements_->remove);
    run.Number(id);
    if (run.Step() != SQLITE_DONE) return Refused("the removal of a request");
    --CountAt(*was);
    window_.erase(id);
}

std::vector<OutboxEntry> SqliteAnalyticsOutbox::Take(OutboxStage from, OutboxStage to,
                                                     std::size_t limit) {
    std::vector<OutboxEntry> taken;
    if (limit == 0 || CountAt(from) == 0 || !Begin()) return taken;
    {
        SqliteRun run(statements_->select);
        run.Number(StageNumber(from)).Number(static_cast<std::int64_t>(limit));
        while (run.Step() == SQLITE_ROW) {
            taken.push_back({run.NumberAt(0), run.TextAt(1).value_or(""),
                             run.TextAt(2).value_or(""), static_cast<std::int32_t>(run.NumberAt(3)),
                             run.NumberAt(4)});
        }
    }
    if (taken.empty()) return taken;
    SqliteRun run(statements_->move);
    run.Number(StageNumber(to)).Number(StageNumber(from)).Number(taken.back().id);
    if (run.Step() != SQLITE_DONE) {
        Refused("a change of requests");
        return {};
    }
    const auto moved = static_cast<std::int64_t>(taken.size());
    CountAt(from) -= moved;
    CountAt(to) += moved;
    for (const OutboxEntry& entry : taken) Place(entry.id, to);
    return taken;
}

void SqliteAnalyticsOutbox::Reset(OutboxStage from, OutboxStage to) {
    if (!Begin()) return;
    SqliteRun run(statements_->reset);
    run.Number(StageNumber(to)).Number(StageNumber(from));
    if (run.Step() != SQLITE_DONE) return Refused("a change of requests");
    const std::int64_t moved = sqlite3_changes64(db_.get());
    CountAt(from) -= moved;
    CountAt(to) += moved;
    if (!InWindow(from)) return;
    for (auto entry = window_.begin(); entry != window_.end();) {
        if (entry->second != from) {
            ++entry;
        } else if (InWindow(to)) {
            entry++->second = to;
        } else {
            entry = window_.erase(entry);
        }
    }
}

void SqliteAnalyticsOutbox::ForEach(const Visitor& visit) {
    SqliteRun run(statements_->every);
    while (run.Step() == SQLITE_ROW) visit(run.TextViewAt(0), run.TextViewAt(1));
}

std::int64_t SqliteAnalyticsOutbox::Count(OutboxStage stage) const {
    return counts_[static_cast<std::size_t>(stage)];
}

bool SqliteAnalyticsOutbox::Commit() {
    if (sqlite3_get_autocommit(db_.get())) return true;
    SqliteRun run(statements_->commit);
    if (run.Step() == SQLITE_DONE) return true;
    Refused("the frame's writes");
    // A commit that failed for good rolled back: what is stored is what counts.
    if (sqlite3_get_autocommit(db_.get())) {
        window_.clear();
        CountStages();
    }
    return false;
}

void SqliteAnalyticsOutbox::CountStages() {
    counts_.fill(0);
    SqliteRun run(statements_->counts);
    while (run.Step() == SQLITE_ROW) {
        const std::int64_t stage = run.NumberAt(0);
        if (stage >= 0 && stage < kOutboxStages)
            CountAt(static_cast<OutboxStage>(stage)) = run.NumberAt(1);
    }
}

}  // namespace platform
