/*
 * Keeps analytics requests in one SQLite table and mirrors a little of it in memory: a count per
 * stage and, for requests in the window stages, their stage and content key. Changes to requests
 * go through Write, which opens the shared transaction when needed, runs the statement and notes
 * it with its values; counts and window follow once Write has succeeded. Commit ends the
 * transaction and drops the notes, or, when SQLite has rolled back, lets Restore run them again in
 * order. Open finishes recovery, ReadBack and the choice of the next id before it hands the outbox
 * out.
 */
#include "platform/desktop/SqliteAnalyticsOutbox.h"

#include "engine/Quote.h"
#include "platform/WordHash.h"
#include "platform/desktop/CoalescedWalVfs.h"
#include "platform/desktop/MachineSeconds.h"
#include "platform/desktop/SqliteDatabase.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr const char* kSchema = R"sql(
-- Only the data folder's owner opens the outbox: holding the file saves a
-- frame's commit its locks and the shared-memory index.
PRAGMA locking_mode = EXCLUSIVE;
-- A new file's 16 KiB page holds the dozen requests a game running as fast
-- as it can keeps in flight, so that a frame's commit writes one page. Earlier
-- files keep their page size and their AUTOINCREMENT ids, read the same way.
PRAGMA page_size = 16384;
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
-- A frame's statement journals are small: kept in memory, a full disk refuses
-- the commit alone, which the outbox keeps and tries again.
PRAGMA temp_store = MEMORY;
CREATE TABLE IF NOT EXISTS requests (
    id INTEGER PRIMARY KEY,
    -- the endpoint path; earlier files hold whole addresses, read the same way
    url TEXT NOT NULL,
    data TEXT NOT NULL,
    key INTEGER NOT NULL,
    stage INTEGER NOT NULL,
    try_count INTEGER NOT NULL,
    last_try_ts INTEGER NOT NULL
);
-- Only the requests kept in the file alone (spilled, parked) are indexed: the
-- window's are known in memory, so a frame's requests, queued, sent and
-- accepted, touch the table's pages and nothing else.
DROP INDEX IF EXISTS requests_by_stage;
DROP INDEX IF EXISTS requests_by_key;
CREATE INDEX IF NOT EXISTS stored_requests_by_stage ON requests (stage, id) WHERE stage IN (0, 4);
CREATE INDEX IF NOT EXISTS stored_requests_by_key ON requests (key) WHERE stage IN (0, 4);
)sql";

// The endpoint and the record: finds a request by its content without
// indexing whole records.
std::int64_t KeyOf(std::string_view url, std::string_view data) {
    // The hash of the endpoint seeds the hash of the record, so both decide the key. Keys are
    // stored in the file: a change to this formula needs a new user_version and another rekeying,
    // or Find misses the requests stored before it.
    return static_cast<std::int64_t>(WordHash(data, WordHash(url)));
}

// KeyOf for SQL, as request_key(url, data).
void RequestKey(sqlite3_context* context, int, sqlite3_value** values) {
    sqlite3_result_int64(context, KeyOf(ValueText(values[0]), ValueText(values[1])));
}

// Files of earlier versions keyed their requests otherwise: keyed again, once.
constexpr const char* kRekey = R"sql(
BEGIN;
UPDATE requests SET key = request_key(url, data);
PRAGMA user_version = 1;
COMMIT;
)sql";

// A new file reads 0. A failed read gives -1, which Open's test for a version below 1 treats as a
// file still to be keyed, so the error shows up there.
std::int64_t UserVersion(sqlite3* db) {
    SqliteStatement statement = PrepareStatement(db, "PRAGMA user_version");
    if (!statement) return -1;
    SqliteRun run(statement);
    return run.Step() == SQLITE_ROW ? run.NumberAt(0) : -1;
}

// The numbers are the file's format, and the SQL below writes them as literals: 0 and 4 for the
// stored stages, 1 to 3 for the window. Renumbering the enum would misread existing files and
// break the partial indexes.
std::int64_t StageNumber(OutboxStage stage) { return static_cast<std::int64_t>(stage); }

// After a refusal, the next commit waits this long, doubling up to the most:
// each try makes the writes kept in memory again.
constexpr double kFirstRetryWait = 1;
constexpr double kMostRetryWait = 16;

// The stages of the core's lists and of the requests in flight.
bool InWindow(OutboxStage stage) {
    // The stages left out are the ones the partial indexes cover, so each request can be found one
    // way or the other: through window_ or through an index.
    return stage == OutboxStage::Queued || stage == OutboxStage::Sent ||
           stage == OutboxStage::Retrying;
}

}  // namespace

// Noted writes point at these members, so the struct stays at one heap address for as long as the
// outbox may have to run a write again.
struct SqliteAnalyticsOutbox::Statements {
    SqliteStatement begin, commit, rollback, recoverQueued, recoverFailing, insert, find, holds,
        placeOf, update, setStage, remove, select, move, reset, counts, window, last, stored;
};

// A value of a write: a number, or a text that outlives the write.
struct SqliteAnalyticsOutbox::Bound {
    // Both constructors are implicit so that a braced list can mix ids, stages and texts, in the
    // order of the statement's question marks.
    Bound(std::int64_t value) : number(value) {}
    Bound(std::string_view value) : text(value), isText(true) {}
    std::int64_t number = 0;
    std::string_view text;
    bool isText = false;
};

// A write since the last commit: its statement and where its values are kept.
struct SqliteAnalyticsOutbox::Noted {
    // The values are a run inside notedValues_. If that holds 3 values when an insert of 5 is
    // noted, firstValue is 3 and values is 5, and Restore binds the entries 3 to 7.
    const SqliteStatement* statement;
    std::size_t firstValue;
    std::size_t values;
};

// Texts are noted as offsets into notedTexts_, not as views, because that string may move in
// memory as later writes append to it. For a number the offset is unused and the size is 0.
struct SqliteAnalyticsOutbox::NotedValue {
    std::int64_t number;
    std::size_t textAt;
    std::size_t textSize;
    bool isText;
};

std::unique_ptr<SqliteAnalyticsOutbox> SqliteAnalyticsOutbox::Open(
    const std::filesystem::path& file, std::shared_ptr<spdlog::logger> log,
    std::function<double()> machineSeconds) {
    // One thread uses it, so SQLite need not lock the connection for each call.
    OpenedDatabase opened = OpenSqliteDatabase(
        file, kSchema, *log, {.extraFlags = SQLITE_OPEN_NOMUTEX, .vfs = CoalescedWalVfs()});
    // The plain pointer stays usable after the handle has moved into the outbox below, since the
    // outbox then owns the same connection.
    sqlite3* db = opened.db.get();
    auto fail = [&](std::string_view why) {
        log->error("the analytics outbox {} cannot be opened ({}); unsent requests live in memory",
                   engine::Quote(file.string()), why);
        return nullptr;
    };
    if (!db) return fail(opened.error);
    // request_key has to be registered before kRekey runs, as its UPDATE calls the function. A new
    // file goes through this too: its table is empty, so it is merely stamped with version 1.
    if (sqlite3_create_function_v2(db, "request_key", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, RequestKey, nullptr, nullptr, nullptr) != SQLITE_OK ||
        (UserVersion(db) < 1 && sqlite3_exec(db, kRekey, nullptr, nullptr, nullptr) != SQLITE_OK))
        return fail(sqlite3_errmsg(db));
    // Declared after `opened`, so that on an early return the statements are destroyed before the
    // connection they belong to.
    auto statements = std::make_unique<Statements>();
    // The stage terms that name the stored stages let SQLite use the indexes of them.
    const std::pair<SqliteStatement*, const char*> sql[] = {
        {&statements->begin, "BEGIN"},
        {&statements->commit, "COMMIT"},
        {&statements->rollback, "ROLLBACK"},
        // What the last run left: nothing is in either list or in flight any more.
        {&statements->recoverQueued, "UPDATE requests SET stage = 0 WHERE stage = 1"},
        {&statements->recoverFailing,
         "UPDATE requests SET stage = 4, try_count = 0, last_try_ts = 0 WHERE stage IN (2, 3) "
         "OR (stage = 4 AND (try_count <> 0 OR last_try_ts <> 0))"},
        {&statements->insert,
         "INSERT INTO requests (id, url, data, key, stage, try_count, last_try_ts) "
         "VALUES (?, ?, ?, ?, ?, 0, 0)"},
        {&statements->find,
         "SELECT id FROM requests WHERE key = ? AND stage IN (0, 4) AND url = ? AND data = ? "
         "LIMIT 1"},
        {&statements->holds, "SELECT 1 FROM requests WHERE id = ? AND url = ? AND data = ?"},
        {&statements->placeOf, "SELECT stage, key FROM requests WHERE id = ?"},
        {&statements->update,
         "UPDATE requests SET stage = ?, try_count = ?, last_try_ts = ? WHERE id = ?"},
        {&statements->setStage, "UPDATE requests SET stage = ? WHERE id = ?"},
        {&statements->remove, "DELETE FROM requests WHERE id = ?"},
        {&statements->select,
         "SELECT id, url, data, try_count, last_try_ts, key FROM requests "
         "WHERE stage = ? AND stage IN (0, 4) ORDER BY id LIMIT ?"},
        {&statements->move,
         "UPDATE requests SET stage = ? WHERE stage = ? AND stage IN (0, 4) AND id <= ?"},
        {&statements->reset,
         "UPDATE requests SET stage = ?, try_count = 0, last_try_ts = 0 WHERE id = ?"},
        {&statements->counts, "SELECT stage, COUNT(*) FROM requests GROUP BY stage"},
        {&statements->window, "SELECT id, stage, key FROM requests WHERE stage IN (1, 2, 3)"},
        {&statements->last, "SELECT MAX(id) FROM requests"},
        {&statements->stored, "SELECT url, data FROM requests WHERE id < ? ORDER BY id"},
    };
    // One statement that cannot be prepared fails the whole opening, so the other methods need not
    // check for a missing one.
    for (const auto& [statement, text] : sql) {
        *statement = PrepareStatement(db, text);
        if (!*statement) return fail(sqlite3_errmsg(db));
    }
    if (!machineSeconds) machineSeconds = MachineSeconds;
    // The constructor is private, which std::make_unique cannot reach.
    std::unique_ptr<SqliteAnalyticsOutbox> outbox(new SqliteAnalyticsOutbox(
        std::move(opened.db), std::move(statements), log, std::move(machineSeconds)));
    // Part of the first commit, as any write: a full disk does not keep the outbox shut.
    if (!outbox->Write(outbox->statements_->recoverQueued, {}, "what the last run left") ||
        !outbox->Write(outbox->statements_->recoverFailing, {}, "what the last run left"))
        return fail(sqlite3_errmsg(db));
    // The recovery writes are not committed yet, but a connection sees its own transaction. The
    // counts therefore already have the requests of stage 1 under 0 and those of 2 and 3 under 4,
    // and the window starts empty.
    outbox->ReadBack();
    SqliteRun last(outbox->statements_->last);
    // MAX gives a row even for an empty table; its NULL reads as the integer 0 in SQLite, so the
    // first id is 1. If the highest id is 41, the next is 42.
    if (last.Step() == SQLITE_ROW) outbox->nextId_ = last.NumberAt(0) + 1;
    outbox->firstUnstoredId_ = outbox->nextId_;
    return outbox;
}

SqliteAnalyticsOutbox::SqliteAnalyticsOutbox(SqliteHandle db,
                                             std::unique_ptr<Statements> statements,
                                             std::shared_ptr<spdlog::logger> log,
                                             std::function<double()> machineSeconds)
    : db_(std::move(db)),
      statements_(std::move(statements)),
      log_(std::move(log)),
      machineSeconds_(std::move(machineSeconds)) {}

SqliteAnalyticsOutbox::~SqliteAnalyticsOutbox() {
    // Success sets unstored_ to 0, so a count left over after this is of requests that exist in
    // memory alone.
    CommitNow();
    if (unstored_ > 0) {
        log_->error("the analytics outbox could not store {} requests: they are lost", unstored_);
    }
    // Statements first: a database with statements left open does not close.
    statements_.reset();
}

bool SqliteAnalyticsOutbox::Begin() {
    // SQLite has autocommit off exactly while a transaction is open, which also shows when it has
    // rolled one back by itself. That is why no flag of our own tracks it.
    if (!sqlite3_get_autocommit(db_.get())) return true;
    SqliteRun run(statements_->begin);
    if (run.Step() == SQLITE_DONE) return true;
    Refused("a transaction");
    return false;
}

void SqliteAnalyticsOutbox::Refused(const char* what) {
    log_->error("the analytics outbox refused {}: {}", what, sqlite3_errmsg(db_.get()));
}

int SqliteAnalyticsOutbox::Run(const SqliteStatement& statement, std::span<const Bound> values) {
    SqliteRun run(statement);
    for (const Bound& value : values) {
        if (value.isText)
            run.Text(value.text);
        else
            run.Number(value.number);
    }
    return run.Step();
}

bool SqliteAnalyticsOutbox::Write(const SqliteStatement& statement,
                                  std::initializer_list<Bound> values, const char* what) {
    if (!Begin()) return false;
    if (Run(statement, std::span(values.begin(), values.size())) == SQLITE_DONE) {
        // Noted only after it succeeded, so a replay never includes a refused write.
        noted_.push_back({&statement, notedValues_.size(), values.size()});
        for (const Bound& value : values) {
            notedValues_.push_back(
                {value.number, notedTexts_.size(), value.text.size(), value.isText});
            notedTexts_.append(value.text);
        }
        return true;
    }
    // Logged before Restore, whose own calls to SQLite would replace the error message.
    Refused(what);
    // A refusal that rolled the transaction back took the earlier writes with it.
    if (sqlite3_get_autocommit(db_.get())) Restore();
    return false;
}

bool SqliteAnalyticsOutbox::Restore() {
    // Stays set on each early return below, which makes the next Commit try again before it
    // commits anything.
    restoreNeeded_ = true;
    // Writes made since a failed try may sit in an open transaction and are noted as well.
    // Dropping them first keeps the replay from inserting the same ids twice.
    if (!sqlite3_get_autocommit(db_.get())) {
        SqliteRun rollback(statements_->rollback);
        rollback.Step();
    }
    if (!Begin()) return false;
    std::vector<Bound> values;
    for (const Noted& write : noted_) {
        values.clear();
        for (std::size_t i = write.firstValue; i < write.firstValue + write.values; ++i) {
            const NotedValue& value = notedValues_[i];
            if (value.isText)
                values.emplace_back(
                    std::string_view(notedTexts_).substr(value.textAt, value.textSize));
            else
                values.emplace_back(value.number);
        }
        // The order of the notes has to hold: an update or removal may concern a request inserted
        // by an earlier note. A failure halfway rolls back, so the transaction never keeps just
        // the first part.
        if (Run(*write.statement, values) != SQLITE_DONE) {
            Refused("the writes it keeps in memory");
            if (!sqlite3_get_autocommit(db_.get())) {
                SqliteRun rollback(statements_->rollback);
                rollback.Step();
            }
            return false;
        }
    }
    restoreNeeded_ = false;
    return true;
}

// Gives the new id, or 0 when the write is refused; ids start at 1, so 0 is free to mean none. A
// refusal leaves nextId_ and the counts as they were.
std::int64_t SqliteAnalyticsOutbox::Add(std::string_view endpoint, std::string_view data,
                                        OutboxStage stage) {
    const std::int64_t key = KeyOf(endpoint, data);
    if (!Write(statements_->insert, {nextId_, endpoint, data, key, StageNumber(stage)},
               "a request"))
        return 0;
    ++CountAt(stage);
    ++unstored_;
    const std::int64_t id = nextId_++;
    Place(id, {stage, key});
    return id;
}

void SqliteAnalyticsOutbox::Place(std::int64_t id, Placed placed) {
    if (InWindow(placed.stage))
        window_[id] = placed;
    else
        window_.erase(id);
}

std::int64_t SqliteAnalyticsOutbox::Find(std::string_view endpoint, std::string_view data) {
    const std::int64_t key = KeyOf(endpoint, data);
    // The window is at most a queue's worth and the retry list.
    for (const auto& [id, placed] : window_) {
        // Comparing keys in memory spares a query for nearly each entry. Equal keys do not prove
        // equal content, so the row itself is compared before its id is returned.
        if (placed.key != key) continue;
        SqliteRun run(statements_->holds);
        run.Number(id).Text(endpoint).Text(data);
        if (run.Step() == SQLITE_ROW) return id;
    }
    // Reached when the window has no match. This query looks at the stored stages only, where the
    // index on key serves it, and also compares the texts in case two contents share a key.
    SqliteRun run(statements_->find);
    run.Number(key).Text(endpoint).Text(data);
    return run.Step() == SQLITE_ROW ? run.NumberAt(0) : 0;
}

std::optional<SqliteAnalyticsOutbox::Placed> SqliteAnalyticsOutbox::PlaceOf(std::int64_t id) {
    if (auto found = window_.find(id); found != window_.end()) return found->second;
    SqliteRun run(statements_->placeOf);
    run.Number(id);
    if (run.Step() != SQLITE_ROW) return std::nullopt;
    const std::int64_t stage = run.NumberAt(0);
    // A row with a stage outside the enum counts as not stored, so Update and Remove leave it
    // alone and counts_ is never indexed out of range.
    if (stage < 0 || stage >= kOutboxStages) return std::nullopt;
    return Placed{static_cast<OutboxStage>(stage), run.NumberAt(1)};
}

void SqliteAnalyticsOutbox::Update(std::int64_t id, OutboxStage stage, std::int32_t tryCount,
                                   std::int64_t lastTryTS) {
    const std::optional<Placed> was = PlaceOf(id);
    if (!was) return;
    // Tries and times only matter to a request that waits in the file for a
    // place in the retry list: every other stage starts again from none
    // after a restart. A move within the window changes the stage alone.
    const bool parked = stage == OutboxStage::Parked;
    // Parked is written even when the stage stays the same, because its tries and time may have
    // changed.
    if (!parked && stage == was->stage) return;
    const bool written =
        parked ? Write(statements_->update, {StageNumber(stage), tryCount, lastTryTS, id},
                       "a change of a request")
               : Write(statements_->setStage, {StageNumber(stage), id}, "a change of a request");
    if (!written) return;
    --CountAt(was->stage);
    ++CountAt(stage);
    Place(id, {stage, was->key});
}

void SqliteAnalyticsOutbox::Remove(std::int64_t id) {
    const std::optional<Placed> was = PlaceOf(id);
    if (!was || !Write(statements_->remove, {id}, "the removal of a request")) return;
    --CountAt(was->stage);
    // Ids from firstUnstoredId_ on were added since the last commit, so the request no longer
    // counts as held in memory only. An older id was never part of unstored_.
    if (id >= firstUnstoredId_) --unstored_;
    window_.erase(id);
}

std::vector<OutboxEntry> SqliteAnalyticsOutbox::Take(OutboxStage from, OutboxStage to,
                                                     std::size_t limit) {
    std::vector<OutboxEntry> taken;
    // Begin comes before the read so that the rows are selected and moved in one transaction.
    if (InWindow(from) || limit == 0 || CountAt(from) == 0 || !Begin()) return taken;
    std::vector<std::int64_t> keys;
    {
        // The block ends the read before the UPDATE changes the rows it walks over.
        SqliteRun run(statements_->select);
        run.Number(StageNumber(from)).Number(static_cast<std::int64_t>(limit));
        while (run.Step() == SQLITE_ROW) {
            taken.push_back({run.NumberAt(0), run.TextAt(1).value_or(""),
                             run.TextAt(2).value_or(""), static_cast<std::int32_t>(run.NumberAt(3)),
                             run.NumberAt(4)});
            keys.push_back(run.NumberAt(5));
        }
    }
    // The rows came in id order, so a bound on the last id moves exactly those taken. With ids 3,
    // 5 and 9 waiting and a limit of 2, 3 and 5 are taken and `id <= 5` leaves 9. If the move is
    // refused nothing is returned, as the rows still stand in `from`.
    if (taken.empty() ||
        !Write(statements_->move, {StageNumber(to), StageNumber(from), taken.back().id},
               "a change of requests"))
        return {};
    const auto moved = static_cast<std::int64_t>(taken.size());
    CountAt(from) -= moved;
    CountAt(to) += moved;
    for (std::size_t i = 0; i < taken.size(); ++i) Place(taken[i].id, {to, keys[i]});
    return taken;
}

void SqliteAnalyticsOutbox::Reset(OutboxStage from, OutboxStage to) {
    if (!InWindow(from) || !Begin()) return;
    // Goes by the window, as the file has no index for these stages. Each request is written and
    // counted by itself, so stopping at a refusal leaves the rest in `from` with the counts still
    // right.
    for (auto entry = window_.begin(); entry != window_.end();) {
        if (entry->second.stage != from) {
            ++entry;
            continue;
        }
        if (!Write(statements_->reset, {StageNumber(to), entry->first}, "a change of requests"))
            return;
        --CountAt(from);
        ++CountAt(to);
        if (InWindow(to)) {
            entry++->second.stage = to;
        } else {
            entry = window_.erase(entry);
        }
    }
}

// Visits committed requests of whatever stage, in id order; the bound leaves out those added since
// the last commit. The texts are views into the current row, so a visitor that keeps one has to
// copy it.
void SqliteAnalyticsOutbox::ForEach(const Visitor& visit) {
    SqliteRun run(statements_->stored);
    run.Number(firstUnstoredId_);
    while (run.Step() == SQLITE_ROW) visit(run.TextViewAt(0), run.TextViewAt(1));
}

std::int64_t SqliteAnalyticsOutbox::Count(OutboxStage stage) const {
    return counts_[static_cast<std::size_t>(stage)];
}

std::int64_t SqliteAnalyticsOutbox::Unstored() const { return unstored_; }

bool SqliteAnalyticsOutbox::Commit() { return Commit(false); }

bool SqliteAnalyticsOutbox::CommitNow() { return Commit(true); }

bool SqliteAnalyticsOutbox::Commit(bool now) {
    // Both tests are needed: after a failed Restore there are notes without a transaction, and
    // Take can open a transaction without noting a write.
    if (noted_.empty() && sqlite3_get_autocommit(db_.get())) return true;
    if (!now && retryWait_ > 0 && machineSeconds_() < retryAt_) return false;
    std::string why = "the writes it keeps could not be made again";
    if (!restoreNeeded_ || Restore()) {
        int committed = SQLITE_OK;
        {
            SqliteRun run(statements_->commit);
            committed = run.Step();
            // Copied at once, since the next call on the connection may replace the message.
            if (committed != SQLITE_DONE) why = sqlite3_errmsg(db_.get());
        }
        if (committed == SQLITE_DONE) {
            // The notes go only now that the commit has succeeded; until then they are what a
            // replay is made from.
            noted_.clear();
            notedValues_.clear();
            notedTexts_.clear();
            unstored_ = 0;
            firstUnstoredId_ = nextId_;
            retryWait_ = 0;
            return true;
        }
        // A refused commit rolled back: the connection is to see what it holds again.
        if (sqlite3_get_autocommit(db_.get())) Restore();
    }
    // Successive refusals wait 1, 2, 4, 8 and then 16 s each time; a successful commit sets the
    // wait back to 0, so the next refusal starts at 1 again.
    retryWait_ = retryWait_ > 0 ? std::min(2 * retryWait_, kMostRetryWait) : kFirstRetryWait;
    retryAt_ = machineSeconds_() + retryWait_;
    log_->error(
        "the analytics outbox refused the frame's writes: {}; requests held in memory: {}; the "
        "writes are tried again in {} s",
        why, unstored_, retryWait_);
    return false;
}

// Commit has to come first: SQLite refuses a checkpoint while this connection has a transaction
// under way.
bool SqliteAnalyticsOutbox::Sync() {
    // A checkpoint syncs the journal before it copies it into the database.
    if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr) == SQLITE_OK)
        return true;
    Refused("a checkpoint");
    return false;
}

void SqliteAnalyticsOutbox::ReadBack() {
    counts_.fill(0);
    {
        SqliteRun run(statements_->counts);
        while (run.Step() == SQLITE_ROW) {
            const std::int64_t stage = run.NumberAt(0);
            // Rows with an unknown stage are skipped here, as in PlaceOf, to keep the index within
            // counts_.
            if (stage >= 0 && stage < kOutboxStages)
                CountAt(static_cast<OutboxStage>(stage)) = run.NumberAt(1);
        }
    }
    window_.clear();
    SqliteRun run(statements_->window);
    while (run.Step() == SQLITE_ROW) {
        window_[run.NumberAt(0)] = {static_cast<OutboxStage>(run.NumberAt(1)), run.NumberAt(2)};
    }
}

}  // namespace platform
