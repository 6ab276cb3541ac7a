/*
 * Stores accepted requests and rejection counts in a SQLite file, and numbers the repeats of each
 * record. Opening creates or upgrades the tables, then reads the rows once to build the counts and
 * two in-memory key tables. A write is queued, or committed directly by its caller when the store
 * is idle; either way it passes through Commit and WriteBatch, which writes a whole batch in one
 * transaction and undoes the key tables if that fails. queueMutex_ guards the queue and the
 * committing_ flag, while mutex_ guards the connection, its statements, the counts and the key
 * tables. Callbacks run after mutex_ is released.
 */
#include "server/AnalyticsStore.h"

#include "engine/ParseJson.h"
#include "engine/Quote.h"
#include "platform/Fnv1a.h"
#include "platform/desktop/SqliteDatabase.h"
#include "platform/desktop/SqliteStatement.h"
#include "server/RecordFields.h"
#include "server/WalCheckpointer.h"

#include <sqlite3.h>

#include <cstring>
#include <future>
#include <utility>

namespace server {

namespace {

// `record` is NULL when the record is the envelope's "data" in `body`.
constexpr std::string_view kRequestsColumns =
    "(id INTEGER PRIMARY KEY, endpoint TEXT NOT NULL, body TEXT NOT NULL, record TEXT, "
    "type TEXT, record_order INTEGER, received_ms INTEGER NOT NULL, "
    "duplicate_of INTEGER NOT NULL, authorization TEXT NOT NULL DEFAULT '', "
    "record_key INTEGER NOT NULL DEFAULT 0, level INTEGER, install TEXT, session_id INTEGER)";

// Run at every open. IF NOT EXISTS leaves an older requests table with the columns it already has,
// so a column added to kRequestsColumns also needs a step in Upgrade.
const std::string kSchema =
    "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
    "CREATE TABLE IF NOT EXISTS requests " +
    std::string(kRequestsColumns) +
    "; CREATE TABLE IF NOT EXISTS rejections (reason TEXT PRIMARY KEY, "
    "count INTEGER NOT NULL);";

using Statement = platform::SqliteStatement;
using Run = platform::SqliteRun;

// What finds the earlier copies of a record: a key of its text.
std::int64_t RecordKey(std::string_view record) {
    // The result is also stored in the record_key column, so a different hash here would no longer
    // match the keys of rows already in a file. The cast keeps all 64 bits, since SQLite integers
    // are signed; a key may be negative.
    return static_cast<std::int64_t>(platform::Fnv1a(record));
}

// The member `name` of the JSON object `text`, none when it is no object or lacks it.
std::optional<nlohmann::json> MemberOf(std::string_view text, const char* name) {
    engine::ParsedJson parsed = engine::ParseJson(text);
    if (!parsed.document || !parsed.document->is_object()) return std::nullopt;
    const auto member = parsed.document->find(name);
    if (member == parsed.document->end()) return std::nullopt;
    // The parsed document is local to this call, so the member can be moved out instead of copied.
    return std::move(*member);
}

// The record an envelope carries, read as the service reads it; none when
// `body` is no envelope.
std::optional<std::string> RecordOfBody(std::string_view body) {
    std::optional<nlohmann::json> data = MemberOf(body, "data");
    // A "data" member that is a number, an object or null does not count as a record; only a JSON
    // string does.
    if (!data || !data->is_string()) return std::nullopt;
    return std::move(data->get_ref<std::string&>());
}

// The record of a row whose `record` column is at `column`, the body just before it.
std::string RecordAt(const Run& run, int column) {
    // A NULL column means that the text has to be taken out of the body again. Queries read
    // through here must therefore select body directly before record. A row with neither gives an
    // empty string.
    if (std::optional<std::string> record = run.TextAt(column)) return std::move(*record);
    return RecordOfBody(run.TextViewAt(column - 1)).value_or("");
}

// nearmiss_record_field(record, body, name): the field `name` ("level",
// "install" or "session_id") of a row's record as the service reads it; a row
// without a record column of its own carries it in its body.
void RecordFieldOfRow(sqlite3_context* context, int, sqlite3_value** values) {
    // Every field starts as none, so a record that is missing or does not parse gives NULL for
    // whichever name was asked for.
    AcceptedRequest fields;
    const std::optional<std::string> record =
        sqlite3_value_type(values[0]) != SQLITE_NULL
            ? std::optional<std::string>(platform::ValueText(values[0]))
            : RecordOfBody(platform::ValueText(values[1]));
    if (record) {
        const engine::ParsedJson parsed = engine::ParseJson(*record);
        if (parsed.document) ReadRecordFields(*parsed.document, fields);
    }
    const std::string_view name = platform::ValueText(values[2]);
    if (name == "install") {
        // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because `fields` is
        // destroyed when this function returns.
        if (fields.install)
            sqlite3_result_text(context, fields.install->data(),
                                static_cast<int>(fields.install->size()), SQLITE_TRANSIENT);
        else
            sqlite3_result_null(context);
        return;
    }
    // Any name other than "install" and "level" is answered with the session.
    const std::optional<std::int64_t> number = name == "level" ? fields.level : fields.session;
    if (number)
        sqlite3_result_int64(context, *number);
    else
        sqlite3_result_null(context);
}

// Looks the column up in the table's own description and, when asked, reports whether it is
// declared NOT NULL. `notNull` is left untouched when the column is not found, so the caller sets
// it beforehand.
bool HasColumn(sqlite3* db, const char* column, bool* notNull = nullptr) {
    const Statement query = platform::PrepareStatement(
        db, "SELECT COUNT(*), MAX(\"notnull\") FROM pragma_table_info('requests') WHERE name = ?");
    if (!query) return false;
    Run run(query);
    run.Text(column);
    // An aggregate without GROUP BY gives one row even when nothing matches, so the count, not the
    // presence of a row, tells whether the column exists.
    if (run.Step() != SQLITE_ROW || run.NumberAt(0) == 0) return false;
    if (notNull) *notNull = run.NumberAt(1) != 0;
    return true;
}

// Runs one or more statements separated by semicolons. sqlite3_exec stops at the first that fails,
// which can leave a BEGIN from the same string open; autocommit being off shows that, and the
// rollback keeps a half-done upgrade step out of the file.
bool Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// A file from an earlier version gains what it lacks and keeps its rows: the
// signatures' column (empty for old rows), the record keys, computed once for
// every row, the records' levels, installs and sessions, and a record column
// that may be empty. Its indexes go: the copies are found in memory.
bool Upgrade(sqlite3* db) {
    // Each step tests for the column it adds, so a file that already has them all passes through
    // unchanged, and an upgrade that was interrupted resumes at the first step not yet committed.
    if (!HasColumn(db, "authorization") &&
        !Exec(db, "ALTER TABLE requests ADD COLUMN authorization TEXT NOT NULL DEFAULT ''"))
        return false;
    if (!HasColumn(db, "record_key")) {
        // A lambda without captures converts to the plain function pointer that SQLite expects. It
        // lets the UPDATE compute the same key as RecordKey gives to new rows.
        auto key = [](sqlite3_context* context, int, sqlite3_value** values) {
            sqlite3_result_int64(context, RecordKey(platform::ValueText(values[0])));
        };
        if (sqlite3_create_function(db, "nearmiss_record_key", 1,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, key, nullptr,
                                    nullptr) != SQLITE_OK ||
            !Exec(db,
                  "BEGIN; ALTER TABLE requests ADD COLUMN record_key INTEGER NOT NULL "
                  "DEFAULT 0; UPDATE requests SET record_key = nearmiss_record_key(record); "
                  "DROP INDEX IF EXISTS requests_by_record; COMMIT;"))
            return false;
    }
    // Registered before the next two steps because their UPDATE statements call it. A function
    // made this way belongs to the connection, not to the file.
    if (sqlite3_create_function(db, "nearmiss_record_field", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                nullptr, RecordFieldOfRow, nullptr, nullptr) != SQLITE_OK)
        return false;
    if (!HasColumn(db, "level") &&
        !Exec(db,
              "BEGIN; ALTER TABLE requests ADD COLUMN level INTEGER; UPDATE requests SET "
              "level = nearmiss_record_field(record, body, 'level'); COMMIT;"))
        return false;
    // The install and session_id columns are added in one transaction, so finding the first is
    // enough to know that both are there.
    if (!HasColumn(db, "install") &&
        !Exec(db,
              "BEGIN; ALTER TABLE requests ADD COLUMN install TEXT; ALTER TABLE requests ADD "
              "COLUMN session_id INTEGER; UPDATE requests SET install = "
              "nearmiss_record_field(record, body, 'install'), session_id = "
              "nearmiss_record_field(record, body, 'session_id'); COMMIT;"))
        return false;
    // This step comes last because its SELECT names every column the earlier steps add. The table
    // is rebuilt with the current columns, and the ids are copied explicitly: the in-memory keys
    // and ForEachRequest both refer to rows by id.
    bool recordRequired = false;
    if (HasColumn(db, "record", &recordRequired) && recordRequired &&
        !Exec(db,
              ("BEGIN; CREATE TABLE requests_next " + std::string(kRequestsColumns) +
               "; INSERT INTO requests_next (id, endpoint, body, record, type, record_order, "
               "received_ms, duplicate_of, authorization, record_key, level, install, session_id) "
               "SELECT id, endpoint, body, record, type, record_order, received_ms, "
               "duplicate_of, authorization, record_key, level, install, session_id FROM "
               "requests; DROP TABLE requests; ALTER TABLE requests_next "
               "RENAME TO requests; "
               "COMMIT;")
                  .c_str()))
        return false;
    return true;
}

// A key for `part` of what `base` names.
std::int64_t KeyWith(std::uint64_t base, std::int64_t part) {
    // Hashes the raw bytes of the number, with `base` as the starting hash, so the same number
    // under two bases gives unrelated keys. The byte order is the machine's own, which does no
    // harm because these keys are kept in memory and not written to the file.
    char bytes[sizeof part];
    std::memcpy(bytes, &part, sizeof part);
    return static_cast<std::int64_t>(platform::Fnv1a(std::string_view(bytes, sizeof bytes), base));
}

// Adds one batch's counts to the running totals. A map entry that does not exist yet starts at 0.
// Installs and sessions can simply be summed because Count leaves out those already marked in the
// shared `seen` table.
void AddCounts(StoreCounts& counts, const StoreCounts& more) {
    counts.accepted += more.accepted;
    counts.duplicates += more.duplicates;
    counts.installs += more.installs;
    counts.sessions += more.sessions;
    for (const auto& [endpoint, n] : more.byEndpoint) counts.byEndpoint[endpoint] += n;
    for (const auto& [type, n] : more.byType) counts.byType[type] += n;
    for (const auto& [level, n] : more.byLevel) counts.byLevel[level] += n;
    for (const auto& [level, n] : more.installsByLevel) counts.installsByLevel[level] += n;
    for (const auto& [level, n] : more.sessionsByLevel) counts.sessionsByLevel[level] += n;
    for (const auto& [reason, n] : more.rejections) counts.rejections[reason] += n;
}

}  // namespace

// A 64-bit key to a number not 0: an open-addressed table of two numbers a
// slot, a quarter of what a node-based map holds for the same.
class AnalyticsStore::KeyTable {
public:
    // 0 for none.
    std::int64_t Latest(std::int64_t key) const { return slots_[Find(key)].id; }
    // Returns the row it replaces, 0 for none.
    std::int64_t Set(std::int64_t key, std::int64_t id) {
        // Find gives either the slot that holds the key or the empty slot where it belongs, so one
        // look-up serves for reading, replacing and inserting.
        Slot& slot = slots_[Find(key)];
        const std::int64_t before = slot.id;
        // Clearing a key that is not there changes nothing and must not touch used_.
        if (before == 0 && id == 0) return 0;
        if (before == 0) ++used_;
        if (id == 0) {
            // Undoing the first row of a key: the slots after it move up.
            Erase(key);
            return before;
        }
        slot = {key, id};
        // Grows beyond three quarters full: with 1024 slots, the 769th key doubles the table to
        // 2048. This has to follow the store, since growing replaces the vector that `slot` refers
        // to. It also keeps empty slots in the table, without which the search in Find would not
        // end for an absent key.
        if (used_ * 4 > slots_.size() * 3) Grow();
        return before;
    }

private:
    struct Slot {
        std::int64_t key = 0;
        std::int64_t id = 0;  // 0: empty
    };

    // The slot where the search for a key begins. Masking with size - 1 works as a remainder only
    // while the size is a power of two, which holds because the table starts at 1024 and only
    // doubles.
    std::size_t Home(std::int64_t key) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9e3779b97f4a7c15ull) >>
                                        32) &
               (slots_.size() - 1);
    }
    std::size_t Find(std::int64_t key) const {
        // Linear probing: goes on from the home slot, wrapping at the end, until it meets the key
        // or an empty slot. An empty slot proves the key absent, which is why Erase must not leave
        // a gap inside a run of slots.
        std::size_t at = Home(key);
        while (slots_[at].id != 0 && slots_[at].key != key) at = (at + 1) & (slots_.size() - 1);
        return at;
    }
    // Empties the slot and closes the gap, so that keys placed further along are still found. The
    // key must be present, because used_ is lowered without a test.
    void Erase(std::int64_t key) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t hole = Find(key);
        slots_[hole] = {};
        --used_;
        for (std::size_t at = (hole + 1) & mask; slots_[at].id != 0; at = (at + 1) & mask) {
            const std::size_t home = Home(slots_[at].key);
            // Moves up unless its home lies after the hole, up to where it is.
            if (((at - home) & mask) >= ((at - hole) & mask)) {
                slots_[hole] = slots_[at];
                slots_[at] = {};
                hole = at;
            }
        }
    }
    void Grow() {
        // After the swap `old` holds the entries and slots_ is the larger empty table. Each entry
        // is placed afresh, because its home depends on the size; used_ stays as it is.
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.id != 0) slots_[Find(slot.key)] = slot;
    }

    std::vector<Slot> slots_ = std::vector<Slot>(1024);
    std::size_t used_ = 0;
};

// What a row is counted by.
struct AnalyticsStore::Row {
    // The views borrow from a queued request or from the current result row, so a Row serves for a
    // single call to Count and is not kept.
    std::string_view endpoint;
    std::optional<std::string_view> type;
    std::optional<std::int64_t> level;
    std::optional<std::string_view> install;
    std::optional<std::int64_t> session;
    bool duplicate = false;
};

// Prepared once in Open and shared by all callers, so each is used with mutex_ held.
struct AnalyticsStore::Statements {
    Statement begin, commit, rollback, insert, reject, row, rowsOfKey, after, lastId;
};

// One queued write. `key` and `recordInBody` have meaning only when `request` is set; a rejection
// leaves them at their defaults.
struct AnalyticsStore::Write {
    std::optional<AcceptedRequest> request{};  // none: a rejection for `reason`
    std::string reason{};
    // Known before the queue, so that the store's thread does not work it out.
    bool recordInBody = false;
    std::int64_t key = 0;
    Done done{};
};

void AnalyticsStore::Count(const Row& row, StoreCounts& counts, KeyTable& seen,
                           std::vector<std::int64_t>* marked) {
    ++counts.accepted;
    counts.duplicates += row.duplicate ? 1 : 0;
    ++counts.byEndpoint[std::string(row.endpoint)];
    if (row.type) ++counts.byType[std::string(*row.type)];
    if (row.level) ++counts.byLevel[*row.level];
    // Sessions are counted per install, so a row without an install adds to neither count, even
    // when it names a session.
    if (!row.install) return;
    // Counted once, by a key of what it names: a 64-bit key all but never
    // stands for two.
    auto first = [&](std::int64_t key) {
        if (seen.Latest(key) != 0) return false;
        seen.Set(key, 1);
        if (marked) marked->push_back(key);
        return true;
    };
    // The two starting texts keep install keys and session keys apart in the one table. The
    // session key builds on the install, so session 7 of two installs counts as two sessions.
    const std::int64_t install =
        static_cast<std::int64_t>(platform::Fnv1a(*row.install, platform::Fnv1a("install")));
    const std::uint64_t ofInstall = platform::Fnv1a(*row.install, platform::Fnv1a("session"));
    const std::optional<std::int64_t> session =
        row.session ? std::optional(KeyWith(ofInstall, *row.session)) : std::nullopt;
    counts.installs += first(install) ? 1 : 0;
    if (session) counts.sessions += first(*session) ? 1 : 0;
    if (!row.level) return;
    // A first row with an install, a session and level 2 marks four keys: the install, the
    // session, and each of them at level 2. A later row of the same session at level 3 marks two
    // more, raising the level 3 counts but not the totals.
    if (first(KeyWith(static_cast<std::uint64_t>(install), *row.level)))
        ++counts.installsByLevel[*row.level];
    if (session && first(KeyWith(static_cast<std::uint64_t>(*session), *row.level)))
        ++counts.sessionsByLevel[*row.level];
}

bool AnalyticsStore::Load(sqlite3* db, StoreCounts& counts, KeyTable& keys, KeyTable& seen) {
    const Statement rows = platform::PrepareStatement(
        db,
        "SELECT id, record_key, endpoint, type, duplicate_of, level, install, session_id FROM "
        "requests ORDER BY id");
    const Statement rejections =
        platform::PrepareStatement(db, "SELECT reason, count FROM rejections");
    if (!rows || !rejections) return false;
    Run run(rows);
    int step;
    auto optionalText = [&](int column) {
        return sqlite3_column_type(rows.get(), column) != SQLITE_NULL
                   ? std::optional(run.TextViewAt(column))
                   : std::nullopt;
    };
    while ((step = run.Step()) == SQLITE_ROW) {
        // Rows come in rising id order, so the last Set for a key leaves its newest row, which is
        // the one CopiesBefore needs.
        keys.Set(run.NumberAt(1), run.NumberAt(0));
        // No list of marked keys is passed, because nothing is undone here: when loading fails,
        // Open drops the tables altogether.
        Count({.endpoint = run.TextViewAt(2),
               .type = optionalText(3),
               .level = run.OptionalNumberAt(5),
               .install = optionalText(6),
               .session = run.OptionalNumberAt(7),
               .duplicate = run.NumberAt(4) > 0},
              counts, seen, nullptr);
    }
    // The loop also ends on an error. Only SQLITE_DONE means that every row was counted.
    if (step != SQLITE_DONE) return false;
    Run reasons(rejections);
    while ((step = reasons.Step()) == SQLITE_ROW)
        counts.rejections[std::string(reasons.TextViewAt(0))] = reasons.NumberAt(1);
    return step == SQLITE_DONE;
}

std::unique_ptr<AnalyticsStore> AnalyticsStore::Open(const std::filesystem::path& file,
                                                     std::string& error, spdlog::logger* log) {
    // A logger without sinks, which discards messages; it stands in when the caller passes no log.
    static const auto quiet = std::make_shared<spdlog::logger>("store");
    platform::OpenedDatabase opened = platform::OpenSqliteDatabase(
        file, kSchema.c_str(), log ? *log : *quiet, {SQLITE_OPEN_FULLMUTEX, 2000});
    // From here the connection is a bare pointer: each failure below has to close it, until the
    // new store takes it over.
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
        {&statements->insert,
         "INSERT INTO requests (endpoint, body, record, type, record_order, received_ms, "
         "authorization, record_key, duplicate_of, level, install, session_id) VALUES (?, ?, ?, "
         "?, ?, ?, ?, ?, ?, ?, ?, ?)"},
        {&statements->reject,
         "INSERT INTO rejections (reason, count) VALUES (?, 1) "
         "ON CONFLICT (reason) DO UPDATE SET count = count + 1"},
        {&statements->row, "SELECT duplicate_of, body, record FROM requests WHERE id = ?"},
        // Only for two records of one key, which a 64-bit key all but never gives.
        {&statements->rowsOfKey,
         "SELECT duplicate_of, body, record FROM requests WHERE record_key = ? ORDER BY id DESC"},
        {&statements->after,
         "SELECT endpoint, body, record, type, record_order, received_ms, duplicate_of, "
         "authorization, id, level, install, session_id FROM requests WHERE id > ? ORDER BY id"},
        {&statements->lastId, "SELECT COALESCE(MAX(id), 0) FROM requests"},
    };
    for (const auto& [statement, text] : sql) {
        *statement = platform::PrepareStatement(db, text);
        if (!*statement) return fail(sqlite3_errmsg(db));
    }
    StoreCounts counts;
    auto keys = std::make_unique<KeyTable>();
    auto seen = std::make_unique<KeyTable>();
    if (!Load(db, counts, *keys, *seen)) return fail(sqlite3_errmsg(db));
    std::unique_ptr<WalCheckpointer> checkpointer = WalCheckpointer::Start(db, file, error);
    // Does not go through `fail`, which would overwrite the `error` that was handed to Start.
    if (!checkpointer) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return std::unique_ptr<AnalyticsStore>(
        new AnalyticsStore(db, std::move(statements), std::move(counts), std::move(keys),
                           std::move(seen), std::move(checkpointer)));
}

AnalyticsStore::AnalyticsStore(sqlite3* db, std::unique_ptr<Statements> statements,
                               StoreCounts counts, std::unique_ptr<KeyTable> keys,
                               std::unique_ptr<KeyTable> seen,
                               std::unique_ptr<WalCheckpointer> checkpointer)
    : db_(db),
      statements_(std::move(statements)),
      counts_(std::move(counts)),
      keys_(std::move(keys)),
      seen_(std::move(seen)),
      checkpointer_(std::move(checkpointer)),
      writer_([this] { CommitQueued(); }) {}

AnalyticsStore::~AnalyticsStore() {
    {
        // The flag is set under the lock so that the writer thread cannot miss it between testing
        // its condition and going to sleep.
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    // The order matters: the writer uses the statements and the connection until it has ended, the
    // checkpointer was started on this connection, and sqlite3_close refuses to close while
    // prepared statements remain.
    writer_.join();
    checkpointer_.reset();
    statements_.reset();
    sqlite3_close(db_);
}

void AnalyticsStore::Add(AcceptedRequest request, Done done) {
    auto write = std::make_unique<Write>();
    // Computed before the request is moved into the write. With the body {"data":"abc"} and the
    // record abc, recordInBody becomes true and the text is stored once, within the body.
    write->key = RecordKey(request.record);
    // A body shorter than the record cannot carry it; most others do.
    write->recordInBody = request.body.size() >= request.record.size() &&
                          RecordOfBody(request.body) == std::string_view(request.record);
    write->request = std::move(request);
    write->done = std::move(done);
    Queue(std::move(write));
}

void AnalyticsStore::CountRejection(std::string reason, Done done) {
    auto write = std::make_unique<Write>();
    write->reason = std::move(reason);
    write->done = std::move(done);
    Queue(std::move(write));
}

namespace {

// Runs `queue` with a `Done` and waits for it to be called.
bool Await(const std::function<void(AnalyticsStore::Done)>& queue, std::string& error) {
    std::promise<std::string> refused;
    std::future<std::string> result = refused.get_future();
    bool stored = false;
    // Capturing locals by reference works because Await does not return before this has run.
    // `stored` is set before the promise, so the waiting thread sees it once get() returns. The
    // callback must be called exactly once: a second set_value would throw.
    queue([&](bool ok, const std::string& why) {
        stored = ok;
        refused.set_value(why);
    });
    const std::string why = result.get();
    if (!stored) error = why;
    return stored;
}

}  // namespace

bool AnalyticsStore::Add(const AcceptedRequest& request, std::string& error) {
    return Await([&](Done done) { Add(request, std::move(done)); }, error);
}

bool AnalyticsStore::CountRejection(std::string_view reason, std::string& error) {
    return Await([&](Done done) { CountRejection(std::string(reason), std::move(done)); }, error);
}

void AnalyticsStore::Queue(std::unique_ptr<Write> write) {
    std::unique_lock lock(queueMutex_);
    // A write also queues when others are already waiting, so it does not overtake them. While a
    // commit runs no wake-up is needed, because whoever is committing looks at the queue once it
    // is done.
    if (committing_ || !waiting_.empty()) {
        waiting_.push_back(std::move(write));
        if (!committing_) queued_.notify_one();
        return;
    }
    // Nothing to share a transaction with: committed here, which spares two
    // threads' wake-ups; whatever comes meanwhile is the store's thread's.
    committing_ = true;
    lock.unlock();
    std::vector<std::unique_ptr<Write>> alone;
    alone.push_back(std::move(write));
    Commit(alone);
    lock.lock();
    committing_ = false;
    // Writes that arrived during this commit gave no notification, so the store's thread has to be
    // woken for them here.
    if (!waiting_.empty()) queued_.notify_one();
}

void AnalyticsStore::CommitQueued() {
    std::vector<std::unique_ptr<Write>> batch;
    for (;;) {
        {
            std::unique_lock lock(queueMutex_);
            queued_.wait(lock, [this] { return stopping_ || (!committing_ && !waiting_.empty()); });
            // What was queued before the stop is still committed.
            if (waiting_.empty()) return;
            // A transaction costs about the same for one row as for many, so
            // it takes everyone who queued while the last one was committing.
            batch.swap(waiting_);
            committing_ = true;
        }
        Commit(batch);
        batch.clear();
        // Needs no notification: the loop goes straight back to the wait, which tests the queue
        // before sleeping.
        std::lock_guard lock(queueMutex_);
        committing_ = false;
    }
}

void AnalyticsStore::Commit(const std::vector<std::unique_ptr<Write>>& batch) {
    std::string error;
    const bool stored = WriteBatch(batch, error);
    // All writes of a batch share one outcome, so one refused row refuses the others too.
    // WriteBatch has released mutex_ by now, so a callback can read the counts.
    for (const auto& write : batch)
        if (write->done) write->done(stored, stored ? std::string() : error);
}

// Gives the number for a new copy, or none when the database could not be read. If three copies
// carry 0, 1 and 2, the latest holds 2 and the new one gets 3. It runs inside the batch's
// transaction and so sees rows inserted earlier in the same batch.
std::optional<int> AnalyticsStore::CopiesBefore(const Write& write, std::int64_t latest) {
    const std::string& record = write.request->record;
    {
        Run run(statements_->row);
        run.Number(latest);
        if (run.Step() != SQLITE_ROW) return std::nullopt;
        if (RecordAt(run, 2) == record) return static_cast<int>(run.NumberAt(0)) + 1;
    }
    // The latest row of the key holds another record: its latest copy is further back.
    Run run(statements_->rowsOfKey);
    run.Number(write.key);
    int step;
    // Runs from the newest row back, so the first match is the latest copy and carries the highest
    // number.
    while ((step = run.Step()) == SQLITE_ROW)
        if (RecordAt(run, 2) == record) return static_cast<int>(run.NumberAt(0)) + 1;
    if (step != SQLITE_DONE) return std::nullopt;
    // Other records share the key but none has this text, so the record counts as new.
    return 0;
}

bool AnalyticsStore::WriteBatch(const std::vector<std::unique_ptr<Write>>& batch,
                                std::string& error) {
    static const std::optional<std::string> kInBody;
    std::lock_guard lock(mutex_);
    // The keys' rows as they were before this transaction, and what it
    // counted as seen, undone if it is.
    std::vector<std::pair<std::int64_t, std::int64_t>> replaced;
    std::vector<std::int64_t> marked;
    auto fail = [&](std::string_view what) {
        // The message is taken before the rollback, since later SQLite calls replace it.
        error = std::string("the analytics database refused ") + std::string(what) + ": " +
                sqlite3_errmsg(db_);
        // Some errors make SQLite roll back by itself, and then no transaction is left to undo.
        if (!sqlite3_get_autocommit(db_)) Run(statements_->rollback).Step();
        // Undone backwards because a key can occur more than once. If its latest row was 10 and
        // the batch added 11 and 12, the list holds 10 and then 11; going backwards ends at 10,
        // where going forwards would end at 11. A key that was new is restored to 0, which erases
        // it.
        for (auto undo = replaced.rbegin(); undo != replaced.rend(); ++undo)
            keys_->Set(undo->first, undo->second);
        for (const std::int64_t key : marked) seen_->Set(key, 0);
        return false;
    };
    if (Run(statements_->begin).Step() != SQLITE_DONE) return fail("a transaction");
    // Counted as the rows go in, and kept only if the transaction commits.
    StoreCounts counts;
    for (const auto& write : batch) {
        if (write->request) {
            const AcceptedRequest& request = *write->request;
            // The latest copy of a record carries the count of those before it,
            // so a copy is numbered by one look-up however often it was replayed.
            int before = 0;
            // The table is updated after every insert, so a batch that holds the same new record
            // twice numbers the copies 0 and 1.
            if (const std::int64_t latest = keys_->Latest(write->key); latest != 0) {
                const std::optional<int> copies = CopiesBefore(*write, latest);
                if (!copies) return fail("a request");
                before = *copies;
            }
            Run run(statements_->insert);
            run.Text(request.endpoint).Text(request.body);
            // A NULL record makes RecordAt read the text from the body, so it is used only when
            // Add has confirmed that the body yields exactly this record.
            if (write->recordInBody)
                run.OptionalText(kInBody);
            else
                run.Text(request.record);
            run.OptionalText(request.type)
                .Number(request.order)
                .Number(request.receivedMs)
                .Text(request.authorization)
                .Number(write->key)
                .Number(before)
                .Number(request.level)
                .OptionalText(request.install)
                .Number(request.session);
            if (run.Step() != SQLITE_DONE) return fail("a request");
            // The row id must be read before the next insert on this connection changes it. Set
            // returns the row that was the latest until now, which is what a failure puts back.
            replaced.emplace_back(write->key,
                                  keys_->Set(write->key, sqlite3_last_insert_rowid(db_)));
            Count({.endpoint = request.endpoint,
                   .type = request.type,
                   .level = request.level,
                   .install = request.install,
                   .session = request.session,
                   .duplicate = before > 0},
                  counts, *seen_, &marked);
        } else {
            Run run(statements_->reject);
            run.Text(write->reason);
            if (run.Step() != SQLITE_DONE) return fail("a rejection");
            ++counts.rejections[write->reason];
        }
    }
    if (Run(statements_->commit).Step() != SQLITE_DONE) return fail("a transaction");
    // The totals change only after the commit, so a reader never sees counts of rows that were
    // rolled back.
    AddCounts(counts_, counts);
    return true;
}

StoreCounts AnalyticsStore::Counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

std::vector<StoredRequest> AnalyticsStore::Requests() const {
    std::vector<StoredRequest> stored;
    // Starting after 0 takes in every row, since the ids SQLite assigns here begin at 1. All of
    // them are held in memory together.
    ForEachRequest(
        0, [&](std::int64_t, StoredRequest request) { stored.push_back(std::move(request)); });
    return stored;
}

void AnalyticsStore::ForEachRequest(std::int64_t afterId, const RequestVisitor& visit) const {
    // Held for the entire walk, so commits wait until it ends. The visitor must not call back into
    // a method that takes this lock, such as Counts, because a std::mutex cannot be locked twice
    // by one thread.
    std::lock_guard lock(mutex_);
    Run run(statements_->after);
    run.Number(afterId);
    while (run.Step() == SQLITE_ROW) {
        // The numbers follow the column order of the `after` query, in which body comes just
        // before record as RecordAt requires.
        visit(run.NumberAt(8), {{.endpoint = run.TextAt(0).value_or(""),
                                 .body = run.TextAt(1).value_or(""),
                                 .record = RecordAt(run, 2),
                                 .type = run.TextAt(3),
                                 .order = run.OptionalNumberAt(4),
                                 .level = run.OptionalNumberAt(9),
                                 .install = run.TextAt(10),
                                 .session = run.OptionalNumberAt(11),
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
