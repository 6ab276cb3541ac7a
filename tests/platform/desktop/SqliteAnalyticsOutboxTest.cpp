/*
 * Runs the SQLite outbox on a file in a temporary folder and checks how requests move between
 * stages, what a commit makes durable, and what the next opening finds. A request enters with Add,
 * is moved by Take, Update or Reset, and leaves with Remove; these changes wait for a commit to
 * reach the disk. The tests close one outbox before opening the next on the same file, which
 * stands for a new run of the game. Durability is judged on a copy of the files, while damaged
 * files and a full disk are brought about on purpose.
 */
#include "platform/desktop/SqliteAnalyticsOutbox.h"

#include "engine/Log.h"
#include "platform/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;
using Stage = OutboxStage;

class SqliteAnalyticsOutboxTest : public ::testing::Test {
protected:
    SqliteAnalyticsOutboxTest() { logging.SetConsoleLevel(spdlog::level::off); }

    std::unique_ptr<SqliteAnalyticsOutbox> Open() {
        return SqliteAnalyticsOutbox::Open(dir / "outbox.db", logging.Get("VelmoraNative"));
    }
    // Stages without requests are left out, so an expected map names the occupied ones and a
    // request in an unexpected stage makes the comparison fail.
    static std::map<Stage, std::int64_t> Counts(const AnalyticsOutbox& outbox) {
        std::map<Stage, std::int64_t> counts;
        for (int stage = 0; stage < kOutboxStages; ++stage) {
            const auto count = outbox.Count(static_cast<Stage>(stage));
            if (count != 0) counts[static_cast<Stage>(stage)] = count;
        }
        return counts;
    }
    // What a crash now would leave: the outbox holds its file to itself, so
    // its file and journal are copied as they are and counted there.
    std::int64_t CommittedRows() {
        // An old journal left beside a newer database file would give a mixture that no crash
        // could leave, so the last copy goes first.
        for (const auto& entry : fs::directory_iterator(crash.Path())) fs::remove(entry.path());
        // In WAL mode a committed row may be in the journal and not yet in the main file, so both
        // are copied. The shared memory index is not needed, as SQLite builds it again from the
        // journal.
        for (const char* name : {"outbox.db", "outbox.db-wal"}) {
            if (fs::exists(dir / name)) fs::copy_file(dir / name, crash / name);
        }
        sqlite3* db = nullptr;
        // Recovering the journal needs write access. Without the create flag, a missing file is an
        // error and not an empty database.
        sqlite3_open_v2((crash / "outbox.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // Stays -1 if the query fails, so a failure cannot be taken for a count of zero.
        std::int64_t rows = -1;
        sqlite3_exec(
            db, "SELECT COUNT(*) FROM requests",
            [](void* out, int, char** values, char**) {
                *static_cast<std::int64_t*>(out) = std::stoll(values[0]);
                return 0;
            },
            &rows, nullptr);
        sqlite3_close(db);
        return rows;
    }

    engine::Logging logging;
    std::shared_ptr<engine::LogCapture> log = logging.Capture();
    testing_support::TempDir dir;
    // Kept apart from dir, so the copies cannot disturb the files the outbox has open.
    testing_support::TempDir crash;
};

TEST_F(SqliteAnalyticsOutboxTest, RequestsMoveBetweenStagesOldestFirst) {
    auto outbox = Open();
    ASSERT_TRUE(outbox);
    const std::int64_t queued = outbox->Add("http://a/v2/event", "{\"n\":1}", Stage::Queued);
    const std::int64_t first = outbox->Add("http://a/v2/event", "{\"n\":2}", Stage::Spilled);
    const std::int64_t second = outbox->Add("http://a/v2/event", "{\"n\":3}", Stage::Spilled);
    ASSERT_NE(queued, 0);
    EXPECT_LT(first, second);

    // Two requests are spilled and the limit is 1: the older one moves to Queued and is returned,
    // leaving one spilled and two queued.
    auto taken = outbox->Take(Stage::Spilled, Stage::Queued, 1);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].id, first);
    EXPECT_EQ(taken[0].data, "{\"n\":2}");
    EXPECT_EQ(Counts(*outbox),
              (std::map<Stage, std::int64_t>{{Stage::Spilled, 1}, {Stage::Queued, 2}}));

    outbox->Update(queued, Stage::Sent, 3, 1234);
    outbox->Update(first, Stage::Retrying, 1, 99);
    outbox->Remove(second);
    EXPECT_EQ(Counts(*outbox),
              (std::map<Stage, std::int64_t>{{Stage::Sent, 1}, {Stage::Retrying, 1}}));
    // A request the outbox no longer holds changes nothing.
    outbox->Remove(second);
    outbox->Update(second, Stage::Parked, 1, 1);
    EXPECT_EQ(Counts(*outbox),
              (std::map<Stage, std::int64_t>{{Stage::Sent, 1}, {Stage::Retrying, 1}}));

    // The request went in with a try count of 1 and a time of 99; once reset and taken, both must
    // read 0.
    outbox->Reset(Stage::Retrying, Stage::Parked);
    taken = outbox->Take(Stage::Parked, Stage::Retrying, 10);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].tryCount, 0);
    EXPECT_EQ(taken[0].lastTryTS, 0);
    // Taking a request moves it out of its stage, so the same call finds nothing the second time.
    EXPECT_TRUE(outbox->Take(Stage::Parked, Stage::Retrying, 10).empty());
}

TEST_F(SqliteAnalyticsOutboxTest, FindsARequestByItsAddressAndRecordAtEveryStage) {
    auto outbox = Open();
    // Each stage's request, and one taken from the file into the retry list.
    const std::int64_t taken = outbox->Add("/v2/event", "taken", Stage::Parked);
    std::map<std::int64_t, std::string> records{{taken, "taken"}};
    for (int stage = 0; stage < kOutboxStages; ++stage) {
        const std::string record = "{\"stage\":" + std::to_string(stage) + "}";
        records[outbox->Add("/v2/event", record, static_cast<Stage>(stage))] = record;
    }
    // Two requests are parked by now, this one and the one from the loop. It was added first, so a
    // limit of 1 picks it.
    ASSERT_EQ(outbox->Take(Stage::Parked, Stage::Retrying, 1).at(0).id, taken);
    for (const auto& [id, record] : records) {
        SCOPED_TRACE(record);
        // Address and record must both match to the letter: another address or one trailing space
        // gives 0, the answer for no request.
        EXPECT_EQ(outbox->Find("/v2/event", record), id);
        EXPECT_EQ(outbox->Find("/v2/session", record), 0);
        EXPECT_EQ(outbox->Find("/v2/event", record + " "), 0);
    }
    for (const auto& [id, record] : records) outbox->Remove(id);
    EXPECT_EQ(outbox->Find("/v2/event", "taken"), 0);
}

TEST_F(SqliteAnalyticsOutboxTest, AnIdIsNotGivenTwiceInARun) {
    std::int64_t last = 0;
    {
        auto outbox = Open();
        const std::int64_t first = outbox->Add("/v2/event", "a", Stage::Queued);
        // This empties the table. A plain SQLite row id is one more than the highest still
        // present, so it would be given out again here; the outbox must remember further back than
        // its rows.
        outbox->Remove(first);
        outbox->Commit();
        // An answer to the first that came late must not find this one.
        last = outbox->Add("/v2/event", "b", Stage::Queued);
        EXPECT_GT(last, first);
    }
    // The last id was handed out after the last explicit commit, and the next run must still
    // number past it.
    EXPECT_GT(Open()->Add("/v2/event", "c", Stage::Queued), last);
}

TEST_F(SqliteAnalyticsOutboxTest, AnEarlierFileIsReadTheSameWay) {
    {
        // As earlier versions made it: whole addresses, ids of their own, and
        // every request indexed.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "outbox.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, R"sql(
            PRAGMA journal_mode = WAL;
            CREATE TABLE requests (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL,
                data TEXT NOT NULL, key INTEGER NOT NULL, stage INTEGER NOT NULL,
                try_count INTEGER NOT NULL, last_try_ts INTEGER NOT NULL);
            CREATE INDEX requests_by_stage ON requests (stage, id);
            CREATE INDEX requests_by_key ON requests (key);
            INSERT INTO requests VALUES (7, 'http://127.0.0.1:8080/v2/event', 'sent', 0, 2, 1, 5);
            INSERT INTO requests VALUES (9, 'http://127.0.0.1:8080/v2/event', 'spilled', 0, 0, 0, 0);
        )sql",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closed before the outbox opens, since the outbox wants the file to itself.
        sqlite3_close(db);
    }
    auto outbox = Open();
    ASSERT_TRUE(outbox);
    // The row at stage 0 is still spilled, while the one at stage 2 is found parked, as a request
    // of an interrupted run is.
    EXPECT_EQ(Counts(*outbox),
              (std::map<Stage, std::int64_t>{{Stage::Spilled, 1}, {Stage::Parked, 1}}));
    // Their keys were made otherwise, and are made again.
    EXPECT_EQ(outbox->Find("http://127.0.0.1:8080/v2/event", "spilled"), 9);
    const auto parked = outbox->Take(Stage::Parked, Stage::Retrying, 10);
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(parked[0].id, 7);
    EXPECT_EQ(parked[0].endpoint, "http://127.0.0.1:8080/v2/event");
    EXPECT_EQ(outbox->Take(Stage::Spilled, Stage::Queued, 10).at(0).data, "spilled");
    // The highest id in the old file is 9, so numbering has to go on from there.
    EXPECT_GT(outbox->Add("/v2/event", "new", Stage::Queued), 9);
    EXPECT_TRUE(outbox->Commit());
    // The two old rows and the new one, in the same table.
    EXPECT_EQ(CommittedRows(), 3);
}

TEST_F(SqliteAnalyticsOutboxTest, WritesBecomeDurableAtCommit) {
    auto outbox = Open();
    outbox->Add("http://a/v2/event", "{}", Stage::Queued);
    outbox->Add("http://a/v2/event", "[]", Stage::Queued);
    // Zero and not -1: the table is already on disk, but the two rows are not.
    EXPECT_EQ(CommittedRows(), 0);
    EXPECT_TRUE(outbox->Commit());
    EXPECT_EQ(CommittedRows(), 2);
    // Nothing is left to write, and that counts as success.
    EXPECT_TRUE(outbox->Commit());
}

TEST_F(SqliteAnalyticsOutboxTest, ReopeningPutsBackWhatTheLastRunLeftDueAtOnce) {
    {
        auto outbox = Open();
        outbox->Add("u", "queued", Stage::Queued);
        outbox->Add("u", "spilled", Stage::Spilled);
        for (Stage stage : {Stage::Sent, Stage::Retrying, Stage::Parked}) {
            const std::int64_t id = outbox->Add("u", "failing", stage);
            // Gives the request a history, four tries and a time of 5000, so that clearing it can
            // be seen after the reopening.
            outbox->Update(id, stage, 4, 5000);
        }
        outbox->Commit();
    }
    auto outbox = Open();
    ASSERT_TRUE(outbox);
    // Queued joins spilled, which makes 2; sent and retrying join parked, which makes 3.
    EXPECT_EQ(Counts(*outbox),
              (std::map<Stage, std::int64_t>{{Stage::Spilled, 2}, {Stage::Parked, 3}}));
    const auto first = outbox->Take(Stage::Spilled, Stage::Queued, 10);
    ASSERT_EQ(first.size(), 2u);
    // The order follows the ids and not the stage a request came from, so the one added first is
    // still first.
    EXPECT_EQ(first[0].data, "queued");
    for (const OutboxEntry& entry : outbox->Take(Stage::Parked, Stage::Retrying, 10)) {
        EXPECT_EQ(entry.tryCount, 0);
        EXPECT_EQ(entry.lastTryTS, 0);
    }
}

TEST_F(SqliteAnalyticsOutboxTest, AFileThatHoldsNoUsableDatabaseIsMovedAsideForANewOutbox) {
    const fs::path file = dir / "outbox.db";
    struct Case {
        const char* name;
        std::function<void()> spoil;
    } cases[] = {
        {"another kind of file", [&] { testing_support::WriteFile(file, std::string(4096, 'x')); }},
        {"a damaged database",
         [&] {
             {
                 // The block closes the outbox before the bytes are read, so that the rows are in
                 // the main file and not in a journal beside it.
                 auto outbox = Open();
                 // 300 records of 200 bytes are 60,000 bytes, enough to fill well over three pages
                 // of 4096.
                 for (int i = 0; i < 300; ++i)
                     outbox->Add("/v2/event", std::string(200, 'r'), Stage::Queued);
             }
             std::string bytes = testing_support::ReadFile(file);
             // The third page, whatever the page size the header names.
             ASSERT_GT(bytes.size(), 18u);
             // The SQLite header holds the page size at offset 16, high byte first: 10 00 in hex
             // gives 16 * 256 = 4096.
             const std::size_t page =
                 static_cast<std::size_t>(static_cast<unsigned char>(bytes[16]) << 8 |
                                          static_cast<unsigned char>(bytes[17]));
             ASSERT_GT(bytes.size(), 3 * page);
             // With pages of 4096 this overwrites bytes 8192 to 12287. The header in the first
             // page stays whole, so the file still passes for a database and the damage lies
             // further in.
             bytes.replace(2 * page, page, std::string(page, 'x'));
             testing_support::WriteFile(file, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty folder for each case: a file moved aside earlier would otherwise still hold the
        // name ending in 1.
        for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove(entry.path());
        c.spoil();
        const std::string spoiled = testing_support::ReadFile(file);
        // Otherwise the message from the first case would satisfy the second.
        log->Clear();
        auto outbox = Open();
        ASSERT_TRUE(outbox);
        EXPECT_TRUE(log->Contains("holds no usable database"));
        // Moved aside byte for byte, so whatever can still be rescued from the file is not lost.
        EXPECT_EQ(testing_support::ReadFile(dir / "outbox.db.corrupt-1"), spoiled);
        EXPECT_EQ(outbox->Stored(), 0);
        EXPECT_NE(outbox->Add("/v2/event", "{}", Stage::Queued), 0);
        EXPECT_TRUE(outbox->Commit());
        EXPECT_EQ(CommittedRows(), 1);
    }
}

// A full disk refuses the commit, which SQLite rolls back: the outbox makes
// the writes again in memory, answers as if they were stored, and tries the
// commit again once its wait has passed, until the disk takes it. What it
// still holds in memory when it closes is lost, and it says so.
TEST_F(SqliteAnalyticsOutboxTest, ACommitTheDiskRefusesIsKeptInMemoryAndTriedAgain) {
    // The size limit and the signal setting hold for a whole process, so a child bears them. It
    // returns a text and does not assert, because a failed expectation inside the child would not
    // count in the parent; an empty text means success.
    std::string failure = testing::RunInChild([&]() -> std::string {
        // A file size limit fails writes the way a full disk does.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit original{};
        ::getrlimit(RLIMIT_FSIZE, &original);
        auto full = [&](bool on) {
            rlimit limit = original;
            // The journal may not grow past its present size, so a commit that has to append to it
            // fails. The hard limit is left alone, which allows the soft one to be raised again.
            if (on) limit.rlim_cur = fs::file_size(dir / "outbox.db-wal");
            ::setrlimit(RLIMIT_FSIZE, &limit);
        };
        double now = 100;
        auto outbox = SqliteAnalyticsOutbox::Open(dir / "outbox.db", logging.Get("VelmoraNative"),
                                                  [&] { return now; });
        const std::int64_t delivered = outbox->Add("/v2/event", "delivered", Stage::Sent);
        outbox->Add("/v2/event", "kept", Stage::Parked);
        if (!outbox->Commit()) return "the first commit was refused";

        full(true);
        // Three writes for the commit to refuse: one removal and two additions. The message counts
        // the 2 requests held in memory, not the removal.
        outbox->Remove(delivered);
        const std::int64_t spilled = outbox->Add("/v2/event", "spilled", Stage::Spilled);
        outbox->Add("/v2/event", "queued", Stage::Queued);
        if (outbox->Commit()) return "a full disk took the commit";
        if (!log->Contains("requests held in memory: 2; the writes are tried again in 1 s"))
            return "the refusal was not said";
        // Stored are "kept", "spilled" and "queued"; the last two of them are not on disk.
        if (outbox->Stored() != 3 || outbox->Unstored() != 2) return "the counts changed";
        if (outbox->Find("/v2/event", "queued") == 0)
            return "a request kept in memory is not found";
        // The id given before the refused commit must still be valid after the writes are made
        // again, since callers may hold on to it.
        const auto taken = outbox->Take(Stage::Spilled, Stage::Queued, 10);
        if (taken.size() != 1 || taken[0].id != spilled) return "the file's view lost a write";
        std::vector<std::string> onDisk;
        // "delivered" is still in the file, as its removal was not committed, but it must not be
        // listed; the two requests in memory are not listed either.
        outbox->ForEach(
            [&](std::string_view, std::string_view data) { onDisk.emplace_back(data); });
        if (onDisk != std::vector<std::string>{"kept"}) return "what is on disk is not told apart";

        full(false);
        // There is room again, but the clock still shows 100 and the wait runs to 101; at 101.5
        // the commit is tried and succeeds.
        if (outbox->Commit()) return "a commit was tried before its wait";
        now += 1.5;
        if (!outbox->Commit()) return "the freed disk did not take the kept writes";
        if (outbox->Unstored() != 0 || CommittedRows() != 3)
            return "the kept writes were not stored";

        full(true);
        outbox->Add("/v2/event", "lost", Stage::Queued);
        outbox.reset();
        // Lifted before the rows are counted, since the limit would also bind the copies that
        // CommittedRows makes.
        full(false);
        if (!log->Contains("could not store 1 requests: they are lost"))
            return "a loss was not said";
        if (CommittedRows() != 3) return "what was stored changed";
        auto reopened = Open();
        if (!reopened || reopened->Stored() != 3)
            return "the next run does not find what was stored";
        return "";
    });
    EXPECT_EQ(failure, "");
}

TEST_F(SqliteAnalyticsOutboxTest, AFileThatCannotBeOpenedIsLeftAsItIs) {
    // A directory in the file's place is a failure to open and not unusable content, so nothing is
    // moved aside and the caller gets no outbox.
    fs::create_directories(dir / "outbox.db");
    EXPECT_FALSE(Open());
    EXPECT_TRUE(log->Contains("cannot be opened"));
    EXPECT_TRUE(fs::is_directory(dir / "outbox.db"));
    EXPECT_FALSE(fs::exists(dir / "outbox.db.corrupt-1"));
}

}  // namespace
}  // namespace platform
