#include "server/AnalyticsStore.h"

#include "engine/Log.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>

namespace {

using ::testing::Pair;
using ::testing::UnorderedElementsAre;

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
        auto store = server::AnalyticsStore::Open(dir / "analytics.db", error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->Add(Event(R"({"n":1})", "Level_start", 0), error)) << error;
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
    EXPECT_EQ(stored[2].duplicateOf, 1);

    const server::StoreCounts counts = store->Counts();
    EXPECT_EQ(counts.accepted, 3);
    EXPECT_EQ(counts.duplicates, 1);
    EXPECT_THAT(counts.byEndpoint,
                UnorderedElementsAre(Pair("/v2/event", 2), Pair("/v2/session", 1)));
    EXPECT_THAT(counts.byType, UnorderedElementsAre(Pair("Level_start", 2)));
    EXPECT_THAT(counts.rejections, UnorderedElementsAre(Pair("bad signature", 2)));
}

TEST(AnalyticsStoreTest, TextThatLooksLikeSqlIsStoredAsText) {
    testing_support::TempDir dir;
    std::string error;
    auto store = server::AnalyticsStore::Open(dir / "analytics.db", error);
    ASSERT_TRUE(store) << error;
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
    logging.SetConsoleLevel(spdlog::level::off);
    auto log = logging.Capture();
    std::string error;
    auto store =
        server::AnalyticsStore::Open(dir / "analytics.db", error, logging.Get("serve").get());
    ASSERT_TRUE(store) << error;
    EXPECT_TRUE(log->Contains("holds no usable database"));
    EXPECT_EQ(testing_support::ReadFile(dir / "analytics.db.corrupt-1"), std::string(4096, 'x'));
    EXPECT_EQ(store->Counts().accepted, 0);
    EXPECT_FALSE(server::AnalyticsStore::Open(dir / "missing" / "analytics.db", error));
    EXPECT_THAT(error, ::testing::HasSubstr("cannot open the analytics database"));
}

// A file from before the signatures and the record keys were kept gains both
// and keeps its rows: an old record's copy is still numbered after it.
TEST(AnalyticsStoreTest, AFileFromAnEarlierVersionGainsItsColumnsAndKeepsItsRows) {
    testing_support::TempDir dir;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "analytics.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE requests (id INTEGER PRIMARY KEY, endpoint TEXT NOT "
                               "NULL, body TEXT NOT NULL, record TEXT NOT NULL, type TEXT, "
                               "record_order INTEGER, received_ms INTEGER NOT NULL, duplicate_of "
                               "INTEGER NOT NULL);"
                               "CREATE INDEX requests_by_record ON requests (record);"
                               "INSERT INTO requests (endpoint, body, record, received_ms, "
                               "duplicate_of) VALUES ('/v2/event', '{}', 'old', 5, 0);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    std::string error;
    auto store = server::AnalyticsStore::Open(dir / "analytics.db", error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Add(Event("old", "Level_start", 1), error)) << error;
    const auto stored = store->Requests();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].request.record, "old");
    EXPECT_EQ(stored[0].request.authorization, "");
    EXPECT_EQ(stored[1].request.authorization, "sig-1");
    EXPECT_EQ(stored[1].duplicateOf, 1);
    // A second opening finds the columns there; the index of whole records is gone.
    store.reset();
    EXPECT_TRUE(server::AnalyticsStore::Open(dir / "analytics.db", error)) << error;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "analytics.db").c_str(), &db), SQLITE_OK);
    int indexes = -1;
    sqlite3_exec(
        db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'requests_by_record'",
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = std::atoi(values[0]);
            return 0;
        },
        &indexes, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(indexes, 0);
}

}  // namespace
