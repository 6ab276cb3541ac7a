/*
 * Checks that the SQLite-backed analytics store keeps requests, numbers repeated records and
 * counts the same before and after its file is reopened. Tests write through Add and
 * CountRejection, which either return the result or report it to a callback, and read back through
 * Requests and Counts. Two helpers reach the same file over SQLite connections of their own, to
 * lay down older tables, plant a trigger or look at raw columns. Where a file is reopened, the
 * first store is destroyed beforehand, which also commits what is still queued.
 */
#include "server/AnalyticsStore.h"

#include "engine/Log.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iterator>

namespace {

using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// The time and signature follow from the order, so a row can be recognised when read back: order 0
// gives 1000 and "sig-0". The body does not carry the record, so the store has to keep the record
// separately.
server::AcceptedRequest Event(std::string record, std::string type, std::int64_t order) {
    return {.endpoint = "/v2/event",
            .body = "{}",
            .record = std::move(record),
            .type = std::move(type),
            .order = order,
            .receivedMs = 1000 + order,
            .authorization = "sig-" + std::to_string(order)};
}

TEST(AnalyticsStoreTest, KeepsRequestsAndCountsAcrossAReopen) {
    testing_support::TempDir dir;
    std::string error;
    {
        // The inner scope destroys this store before the file is opened again, so what is read
        // afterwards comes from the file and not from memory.
        auto store = server::AnalyticsStore::Open(dir / "analytics.db", error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->Add(Event(R"({"n":1})", "Level_start", 0), error)) << error;
        // Type and order are left unset here and must come back as unset, not as an empty text or
        // 0. The record need not be JSON to be stored.
        ASSERT_TRUE(
            store->Add({.endpoint = "/v2/session", .body = "b", .record = "not json"}, error));
        ASSERT_TRUE(store->CountRejection("bad signature", error));
        ASSERT_TRUE(store->CountRejection("bad signature", error));
    }
    auto store = server::AnalyticsStore::Open(dir / "analytics.db", error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Add(Event(R"({"n":1})", "Level_start", 0), error));

    const auto stored = store->Requests();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].request.record, R"({"n":1})");
    EXPECT_EQ(stored[0].request.type, "Level_start");
    EXPECT_EQ(stored[0].request.order, 0);
    EXPECT_EQ(stored[0].request.receivedMs, 1000);
    EXPECT_EQ(stored[0].request.authorization, "sig-0");
    EXPECT_EQ(stored[0].duplicateOf, 0);
    EXPECT_EQ(stored[1].request.type, std::nullopt);
    EXPECT_EQ(stored[1].request.order, std::nullopt);
    // The first copy was written before the reopen, so numbering this one as 1 shows that
    // duplicates are also found among rows already in the file.
    EXPECT_EQ(stored[2].duplicateOf, 1);

    const server::StoreCounts counts = store->Counts();
    EXPECT_EQ(counts.accepted, 3);
    EXPECT_EQ(counts.duplicates, 1);
    EXPECT_THAT(counts.byEndpoint,
                UnorderedElementsAre(Pair("/v2/event", 2), Pair("/v2/session", 1)));
    // The session request has no type and is left out, so the types sum to 2 while 3 requests were
    // accepted.
    EXPECT_THAT(counts.byType, UnorderedElementsAre(Pair("Level_start", 2)));
    EXPECT_THAT(counts.rejections, UnorderedElementsAre(Pair("bad signature", 2)));
}

TEST(AnalyticsStoreTest, TextThatLooksLikeSqlIsStoredAsText) {
    testing_support::TempDir dir;
    std::string error;
    auto store = server::AnalyticsStore::Open(dir / "analytics.db", error);
    ASSERT_TRUE(store) << error;
    // Pasted into a statement, this text would close the string and drop the table. It is used as
    // record, type and rejection reason, so each of those paths has to pass it to SQLite as a
    // value.
    const std::string sly = "x'); DROP TABLE requests; --";
    ASSERT_TRUE(store->Add(Event(sly, sly, 1), error)) << error;
    ASSERT_TRUE(store->CountRejection(sly, error));
    ASSERT_EQ(store->Requests().size(), 1u);
    EXPECT_EQ(store->Requests()[0].request.type, sly);
    EXPECT_THAT(store->Counts().rejections, UnorderedElementsAre(Pair(sly, 1)));
}

// A file nothing can read is set aside for a new store; one that cannot be opened is refused.
TEST(AnalyticsStoreTest, AFileThatIsNoDatabaseIsMovedAsideForANewStore) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir / "analytics.db", std::string(4096, 'x'));
    engine::Logging logging;
    // Silences only the console; the capture still receives the warning that is checked below.
    logging.SetConsoleLevel(spdlog::level::off);
    auto log = logging.Capture();
    std::string error;
    auto store =
        server::AnalyticsStore::Open(dir / "analytics.db", error, logging.Get("serve").get());
    ASSERT_TRUE(store) << error;
    EXPECT_TRUE(log->Contains("holds no usable database"));
    // The unreadable file is renamed, not deleted, and its bytes stay as they were, while the new
    // store starts empty under the old name.
    EXPECT_EQ(testing_support::ReadFile(dir / "analytics.db.corrupt-1"), std::string(4096, 'x'));
    EXPECT_EQ(store->Counts().accepted, 0);
    // SQLite creates a missing file but not a missing directory, so this open fails. There is
    // nothing to move aside, and the caller gets an empty result and an error text.
    EXPECT_FALSE(server::AnalyticsStore::Open(dir / "missing" / "analytics.db", error));
    EXPECT_THAT(error, ::testing::HasSubstr("cannot open the analytics database"));
}

// What one query on the file answers, as a number.
std::int64_t NumberIn(const std::filesystem::path& file, const char* query) {
    sqlite3* db = nullptr;
    // Stays -1 when the file cannot be opened, the query fails or no row comes back, so a failure
    // cannot pass for a count of 0. A NULL value is read as 0.
    std::int64_t number = -1;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK)
        sqlite3_exec(
            db, query,
            [](void* out, int, char** values, char**) {
                *static_cast<std::int64_t*>(out) = values[0] ? std::atoll(values[0]) : 0;
                // Zero tells SQLite to go on; any other value would abort the query. With several
                // rows the last one would win, so queries should give a single row.
                return 0;
            },
            &number, nullptr);
    // Also needed after a failed open, because SQLite may hand out a handle even then. Closing a
    // null handle does nothing.
    sqlite3_close(db);
    return number;
}

// Runs `sql` on the file over a connection of its own; false when it fails.
bool RunIn(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // Opening creates the file if it is not there, which is how the older layouts come into being.
    // One call may run several statements separated by semicolons, and it stops at the first that
    // fails.
    const bool ran = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                     sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ran;
}

// A file from an earlier version gains what it lacks and keeps its rows: an
// old record's copy is still numbered after it, and its indexes are gone.
TEST(AnalyticsStoreTest, AFileFromAnEarlierVersionKeepsItsRows) {
    struct Layout {
        const char* name;
        const char* sql;
    };
    // The first layout lacks the authorization and record_key columns and indexes the records; the
    // second has both columns and indexes the keys. Each holds one row with the record "old",
    // which the test then adds again through the store.
    const Layout layouts[] = {
        {"before signatures and record keys",
         "CREATE TABLE requests (id INTEGER PRIMARY KEY, endpoint TEXT NOT NULL, body TEXT NOT "
         "NULL, record TEXT NOT NULL, type TEXT, record_order INTEGER, received_ms INTEGER NOT "
         "NULL, duplicate_of INTEGER NOT NULL);"
         "CREATE INDEX requests_by_record ON requests (record);"
         "INSERT INTO requests (endpoint, body, record, received_ms, duplicate_of) VALUES "
         "('/v2/event', '{}', 'old', 5, 0);"},
        {"with every record in its own column and an index of keys",
         "CREATE TABLE requests (id INTEGER PRIMARY KEY, endpoint TEXT NOT NULL, body TEXT NOT "
         "NULL, record TEXT NOT NULL, type TEXT, record_order INTEGER, received_ms INTEGER NOT "
         "NULL, duplicate_of INTEGER NOT NULL, authorization TEXT NOT NULL DEFAULT '', "
         "record_key INTEGER NOT NULL DEFAULT 0);"
         "CREATE INDEX requests_by_key ON requests (record_key);"
         "INSERT INTO requests (endpoint, body, record, received_ms, duplicate_of, record_key) "
         "VALUES ('/v2/event', '{}', 'old', 5, 0, 1877909893089886326);"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        testing_support::TempDir dir;
        const std::filesystem::path file = dir / "analytics.db";
        ASSERT_TRUE(RunIn(file, layout.sql));
        std::string error;
        auto store = server::AnalyticsStore::Open(file, error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->Add(Event("old", "Level_start", 1), error)) << error;
        const auto stored = store->Requests();
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0].request.record, "old");
        // The old rows have no signature to show, so an empty text stands in for it.
        EXPECT_EQ(stored[0].request.authorization, "");
        EXPECT_EQ(stored[1].request.authorization, "sig-1");
        // The old row was not written by this store, yet it must be found as the first copy. In
        // the first layout it did not even have a record key.
        EXPECT_EQ(stored[1].duplicateOf, 1);
        // Needed before the next line: an assignment alone would open the file a second time while
        // the old store still held it.
        store.reset();
        store = server::AnalyticsStore::Open(file, error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->Counts().duplicates, 1);
        // Both old indexes share this name prefix, so one query covers either layout. It also
        // reads the file while the store has it open.
        EXPECT_EQ(NumberIn(file,
                           "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                           "name LIKE 'requests_by_%'"),
                  0);
    }
}

// The levels of a file's records are counted without reading its records
// again: an earlier file has them worked out once, from a record kept in its
// own column or in its body.
TEST(AnalyticsStoreTest, CountsTheLevelsRecordsNameAcrossAnUpgradeAndAReopen) {
    testing_support::TempDir dir;
    const std::filesystem::path file = dir / "analytics.db";
    // The four rows cover a record in its own column, a record only in the body's "data", text
    // that is no JSON, and values of the wrong kind. In the last, level and session are strings
    // and the install is empty, so none of them may count.
    ASSERT_TRUE(RunIn(file,
                      "CREATE TABLE requests (id INTEGER PRIMARY KEY, endpoint TEXT NOT NULL, "
                      "body TEXT NOT NULL, record TEXT, type TEXT, record_order INTEGER, "
                      "received_ms INTEGER NOT NULL, duplicate_of INTEGER NOT NULL, "
                      "authorization TEXT NOT NULL DEFAULT '', record_key INTEGER NOT NULL "
                      "DEFAULT 0);"
                      R"sql(INSERT INTO requests (endpoint, body, record, received_ms,
                      duplicate_of) VALUES
                      ('/v2/event', '{}', '{"level":3,"idfv":"A","session_id":1}', 5, 0),
                      ('/v2/event', '{"data":"{\"level\":4,\"idfv\":\"B\",\"session_id\":2}"}',
                       NULL, 5, 0),
                      ('/v2/event', '{}', 'not a record', 5, 0),
                      ('/v2/event', '{}', '{"level":"5","idfv":"","session_id":"3"}', 5, 0);)sql"));
    std::string error;
    auto store = server::AnalyticsStore::Open(file, error);
    ASSERT_TRUE(store) << error;
    // Only the first two rows name a usable level, install and session: level 3 with A and 1,
    // level 4 with B and 2.
    EXPECT_THAT(store->Counts().byLevel, UnorderedElementsAre(Pair(3, 1), Pair(4, 1)));
    EXPECT_THAT(store->Counts().installsByLevel, UnorderedElementsAre(Pair(3, 1), Pair(4, 1)));
    EXPECT_EQ(store->Counts().sessions, 2);
    // Repeats the level, install and session of the second old row. The requests for level 4 must
    // rise from 1 to 2, while its installs and sessions stay at 1, since B and its session 2 were
    // seen before.
    server::AcceptedRequest next = Event(R"({"level":4})", "Level_start", 9);
    next.level = 4;
    next.install = "B";
    next.session = 2;
    ASSERT_TRUE(store->Add(next, error)) << error;
    store.reset();
    store = server::AnalyticsStore::Open(file, error);
    ASSERT_TRUE(store) << error;
    const server::StoreCounts counts = store->Counts();
    EXPECT_THAT(counts.byLevel, UnorderedElementsAre(Pair(3, 1), Pair(4, 2)));
    EXPECT_THAT(counts.installsByLevel, UnorderedElementsAre(Pair(3, 1), Pair(4, 1)));
    EXPECT_THAT(counts.sessionsByLevel, UnorderedElementsAre(Pair(3, 1), Pair(4, 1)));
    EXPECT_EQ(counts.installs, 2);
    EXPECT_EQ(counts.sessions, 2);
    const auto stored = store->Requests();
    // The four old rows and the new one. The second row's values were worked out from its body
    // during the upgrade and now come back with the request.
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[1].request.level, 4);
    EXPECT_EQ(stored[1].request.install, "B");
    EXPECT_EQ(stored[1].request.session, 2);
    EXPECT_EQ(stored[2].request.level, std::nullopt);
    EXPECT_EQ(stored[3].request.install, std::nullopt);
    EXPECT_EQ(stored[3].request.session, std::nullopt);
    EXPECT_EQ(stored[4].request.level, 4);
}

// Installs and an install's sessions are counted once each, overall and by
// level, as they are stored, again when the file is opened, and not for a
// write the database refused.
TEST(AnalyticsStoreTest, CountsEachInstallAndSessionOnce) {
    struct Sent {
        const char* install;  // "" for none
        std::optional<std::int64_t> session;
        std::optional<std::int64_t> level;
    };
    // Installs are A and B. Sessions count per install, so A's 100 and B's 100 are two. The row
    // without an install adds no session, though it has a number. Level 2 has installs A and B;
    // level 3 has A but no session, so it is missing from the sessions by level.
    const Sent sent[] = {
        {"A", 100, 1},
        {"A", 100, 1},
        {"A", 200, 2},
        {"B", 100, 2},
        {"", 5, 2},
        {"A", std::nullopt, 3},
        {"B", 100, std::nullopt},
    };
    testing_support::TempDir dir;
    const std::filesystem::path file = dir / "analytics.db";
    std::string error;
    auto store = server::AnalyticsStore::Open(file, error);
    ASSERT_TRUE(store) << error;
    int order = 0;
    auto request = [&](const char* install, std::optional<std::int64_t> session,
                       std::optional<std::int64_t> level, std::string body = "{}") {
        // The running number makes each record's text different, so only installs and sessions
        // repeat here, never records.
        server::AcceptedRequest made = Event(std::to_string(order), "Level_start", order);
        ++order;
        made.body = std::move(body);
        // An empty name leaves the install unset instead of storing an empty one.
        if (*install) made.install = install;
        made.session = session;
        made.level = level;
        return made;
    };
    for (const Sent& each : sent)
        ASSERT_TRUE(store->Add(request(each.install, each.session, each.level), error)) << error;
    // Only the number of installs is a parameter. The later writes either repeat A's session 100
    // at level 1 or name C without session or level, so the other counts must not move.
    auto expectCounts = [](const server::StoreCounts& counts, std::int64_t installs) {
        EXPECT_EQ(counts.installs, installs);
        EXPECT_EQ(counts.sessions, 3);  // A's 100 and 200, B's 100
        EXPECT_THAT(counts.installsByLevel,
                    UnorderedElementsAre(Pair(1, 1), Pair(2, 2), Pair(3, 1)));
        EXPECT_THAT(counts.sessionsByLevel, UnorderedElementsAre(Pair(1, 1), Pair(2, 2)));
    };
    expectCounts(store->Counts(), 2);

    // A write of install C shares its transaction with one the database
    // refuses: queued while another commits, they go in together, and
    // neither is stored. C is counted when a later write stores it.
    ASSERT_TRUE(RunIn(file,
                      "CREATE TRIGGER refuse BEFORE INSERT ON requests WHEN NEW.body = 'refuse' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    std::promise<void> bothTold;
    std::atomic<int> told = 0, stored = 0;
    const server::AnalyticsStore::Done tell = [&](bool ok, const std::string&) {
        // Must come before the count of callbacks: the second callback releases the waiting test,
        // which then reads this total. The promise may be set only once, hence the check for
        // exactly 2.
        stored += ok ? 1 : 0;
        if (++told == 2) bothTold.set_value();
    };
    // Both requests are made ahead of the first write, so its callback has only to queue them.
    // They and the counters are captured by reference and must live until both callbacks have run.
    const server::AcceptedRequest ofC = request("C", std::nullopt, std::nullopt);
    const server::AcceptedRequest refused = request("C", std::nullopt, std::nullopt, "refuse");
    store->Add(request("A", 100, 1), [&](bool, const std::string&) {
        store->Add(ofC, tell);
        store->Add(refused, tell);
    });
    bothTold.get_future().wait();
    // The first write of C was valid but is undone along with the refused one, and its callback
    // has to say so. C must not linger in the counts either.
    EXPECT_EQ(stored, 0);
    expectCounts(store->Counts(), 2);
    // The same request again, now without the refused one beside it. If C had been remembered as
    // already seen, the installs would stay at 2 here.
    ASSERT_TRUE(store->Add(ofC, error)) << error;
    expectCounts(store->Counts(), 3);
    store.reset();
    store = server::AnalyticsStore::Open(file, error);
    ASSERT_TRUE(store) << error;
    expectCounts(store->Counts(), 3);
}

// A record that is its envelope's "data" is kept once, in the body, and read
// back from it; any other is kept as it came.
TEST(AnalyticsStoreTest, ARecordItsBodyCarriesIsKeptOnce) {
    struct Case {
        const char* body;
        const char* record;
        bool kept;  // in a column of its own
    };
    // The first two records equal their envelope's "data", wherever that key stands and even when
    // it is empty. In the others "data" differs, is a number, or cannot be read at all, so the
    // record could not be recovered from the body.
    const Case cases[] = {
        {R"({"data":"{\"n\":1}","current_session_id":1})", R"({"n":1})", false},
        {R"({"current_session_id":1,"data":""})", "", false},
        {R"({"data":"{\"n\":2}","current_session_id":1})", R"({"n":1})", true},
        {R"({"data":7})", "7", true},
        {"not json", "not", true},
        {"", "", true},
    };
    testing_support::TempDir dir;
    std::string error;
    auto store = server::AnalyticsStore::Open(dir / "analytics.db", error);
    ASSERT_TRUE(store) << error;
    for (const Case& c : cases)
        ASSERT_TRUE(
            store->Add({.endpoint = "/v2/event", .body = c.body, .record = c.record}, error))
            << error;
    // A copy of a record kept in its body is numbered after it.
    ASSERT_TRUE(
        store->Add({.endpoint = "/v2/event", .body = cases[0].body, .record = "{\"n\":1}"}, error));
    const auto stored = store->Requests();
    ASSERT_EQ(stored.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].body);
        EXPECT_EQ(stored[i].request.body, cases[i].body);
        EXPECT_EQ(stored[i].request.record, cases[i].record);
        // Rows of a new file are numbered from 1, so case i has id i + 1. A NULL in the column
        // means the record is kept only in the body.
        const std::string kept =
            "SELECT record IS NOT NULL FROM requests WHERE id = " + std::to_string(i + 1);
        EXPECT_EQ(NumberIn(dir / "analytics.db", kept.c_str()), cases[i].kept ? 1 : 0);
    }
    // Copies are found by the record's text, wherever it is kept. Case 2 repeats case 0 and case 5
    // repeats the empty record of case 1, so each is a first copy. The extra write is the third
    // with {"n":1} and gets 2.
    EXPECT_EQ(stored[2].duplicateOf, 1);
    EXPECT_EQ(stored[5].duplicateOf, 1);
    EXPECT_EQ(stored.back().duplicateOf, 2);
}

// Writes queued without waiting are committed together, each told how it
// went, and those still queued when the store goes are committed first.
TEST(AnalyticsStoreTest, QueuedWritesAreCommittedBeforeTheStoreCloses) {
    testing_support::TempDir dir;
    std::string error;
    constexpr int kWrites = 200;
    // Declared outside the scope of the store, because callbacks may still run while the store is
    // being destroyed and they raise this counter.
    std::atomic<int> stored = 0;
    {
        auto store = server::AnalyticsStore::Open(dir / "analytics.db", error);
        ASSERT_TRUE(store) << error;
        for (int i = 0; i < kWrites; ++i)
            store->Add(Event(i % 2 == 0 ? "even" : std::to_string(i), "Level_start", i),
                       [&](bool ok, const std::string&) { stored += ok ? 1 : 0; });
        store->CountRejection("bad signature",
                              [&](bool ok, const std::string&) { stored += ok ? 1 : 0; });
    }
    // The 200 requests and the one rejection must all have reported success by the time the store
    // is gone, though nothing waited for them.
    EXPECT_EQ(stored, kWrites + 1);
    auto store = server::AnalyticsStore::Open(dir / "analytics.db", error);
    ASSERT_TRUE(store) << error;
    const auto rows = store->Requests();
    ASSERT_EQ(rows.size(), std::size_t(kWrites));
    // Even positions share one record, so row 6 follows three copies, at 0, 2 and 4, and is
    // numbered 3. Odd positions have records of their own and stay at 0. This holds only if queued
    // writes keep the order they were added in.
    for (int i = 0; i < kWrites; ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].duplicateOf, i % 2 == 0 ? i / 2 : 0) << i;
    // Of the 100 equal records the first is no duplicate, which leaves 99.
    EXPECT_EQ(store->Counts().duplicates, kWrites / 2 - 1);
    EXPECT_THAT(store->Counts().rejections, UnorderedElementsAre(Pair("bad signature", 1)));
}

}  // namespace
