#include "apps/nearmiss/DeliveryTally.h"

#include "engine/Log.h"
#include "platform/desktop/SqliteAnalyticsOutbox.h"
#include "server/AnalyticsStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A run's records found again: only the rows stored since the run began
// count, copies beyond the first are duplicates, and what the outbox holds
// (under an endpoint or, from an older file, a whole address) is pending.
TEST(DeliveryTallyTest, ThisRunsRecordsAreFoundInTheRowsSinceItBeganAndInTheOutbox) {
    testing_support::TempDir dir;
    std::string error;
    auto store = server::AnalyticsStore::Open(dir / "analytics.db", error);
    ASSERT_TRUE(store) << error;
    engine::Logging logging;
    logging.SetConsoleLevel(spdlog::level::off);
    auto outbox = platform::SqliteAnalyticsOutbox::Open(dir / "outbox.db", logging.Get("test"));
    ASSERT_TRUE(outbox);
    auto stored = [&](const char* endpoint, const char* record) {
        ASSERT_TRUE(store->Add({.endpoint = endpoint, .record = record}, error)) << error;
    };
    stored("/v2/event", "earlier");

    cli::DeliveryTally tally;
    tally.Begin(store.get());
    for (const char* record : {"earlier", "twice", "waiting", "legacy", "lost"})
        tally.Made("http://127.0.0.1:5000/v2/event", record);
    tally.Made("http://127.0.0.1:5000/v2/session", "session");
    stored("/v2/event", "twice");
    stored("/v2/event", "twice");
    stored("/v2/session", "session");
    outbox->Add("/v2/event", "waiting", platform::OutboxStage::Spilled);
    outbox->Add("http://127.0.0.1:4000/v2/event", "legacy", platform::OutboxStage::Parked);

    const auto counts = tally.Count(store.get(), outbox.get());
    ASSERT_EQ(counts.size(), 2u);
    const cli::Delivery& events = counts.at("/v2/event");
    EXPECT_EQ(events.made, 5);
    EXPECT_EQ(events.delivered, 1);
    EXPECT_EQ(events.duplicates, 1);
    EXPECT_EQ(events.pending, 2);
    EXPECT_EQ(counts.at("/v2/session").delivered, 1);

    const auto unknown = tally.Count(nullptr, outbox.get());
    EXPECT_FALSE(unknown.at("/v2/event").delivered);
    EXPECT_EQ(unknown.at("/v2/event").pending, 2);
}

}  // namespace
