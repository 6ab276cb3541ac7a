#include "apps/nearmiss/play/DeliveryTally.h"

#include "engine/Log.h"
#include "platform/desktop/SqliteAnalyticsOutbox.h"
#include "server/AnalyticsStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// The body a post of `record` sends.
std::string Envelope(const std::string& record) {
    return nlohmann::json{{"data", record}, {"current_session_id", 1}}.dump();
}

class DeliveryTallyTest : public ::testing::Test {
protected:
    DeliveryTallyTest() {
        logging.SetConsoleLevel(spdlog::level::off);
        std::string error;
        store = server::AnalyticsStore::Open(dir / "analytics.db", error);
        EXPECT_TRUE(store) << error;
        outbox = platform::SqliteAnalyticsOutbox::Open(dir / "outbox.db", logging.Get("test"));
        EXPECT_TRUE(outbox);
    }
    void Stored(const char* endpoint, const char* record) {
        std::string error;
        ASSERT_TRUE(store->Add({.endpoint = endpoint, .record = record}, error)) << error;
    }

    testing_support::TempDir dir;
    engine::Logging logging;
    std::unique_ptr<server::AnalyticsStore> store;
    std::unique_ptr<platform::SqliteAnalyticsOutbox> outbox;
    cli::DeliveryTally tally;
};

// A run's records found again: only the rows stored since the run began
// count, copies beyond the first are duplicates, what the outbox holds on
// disk (under an endpoint or, from an older file, a whole address) or the
// saved list lists is pending, and what is only in the outbox's memory is lost.
TEST_F(DeliveryTallyTest, EachRecordIsDeliveredPendingOrLost) {
    Stored("/v2/event", "earlier");
    tally.Begin(store.get());
    for (const char* record :
         {"earlier", "twice", "waiting", "legacy", "listed", "unstored", "lost"})
        tally.Made("http://127.0.0.1:5000/v2/event", record);
    tally.Made("http://127.0.0.1:5000/v2/session", "session");
    Stored("/v2/event", "twice");
    Stored("/v2/event", "twice");
    Stored("/v2/session", "session");
    outbox->Add("/v2/event", "waiting", platform::OutboxStage::Spilled);
    outbox->Add("http://127.0.0.1:4000/v2/event", "legacy", platform::OutboxStage::Parked);
    ASSERT_TRUE(outbox->Commit());
    outbox->Add("/v2/event", "unstored", platform::OutboxStage::Queued);
    const std::string saved =
        nlohmann::json{{"queue", {{{"url", "http://127.0.0.1:3000/v2/event"}, {"data", "listed"}}}}}
            .dump();

    const auto counts = tally.Count(store.get(), outbox.get(), saved);
    ASSERT_EQ(counts.size(), 2u);
    const cli::Delivery& events = counts.at("/v2/event");
    EXPECT_EQ(events.made, 7);
    EXPECT_EQ(events.delivered, 1);
    EXPECT_EQ(events.duplicates, 1);
    EXPECT_EQ(events.pending, 3);
    EXPECT_EQ(events.refused, 0);
    EXPECT_EQ(events.lost, 3) << "\"earlier\" was stored before the run began";
    EXPECT_EQ(counts.at("/v2/session").delivered, 1);
}

// Another service's store is its own: what it answered tells what it took.
// A record it accepted once is delivered, whatever it answered to a copy.
TEST_F(DeliveryTallyTest, WithoutAStoreTheAnswersTell) {
    tally.Begin(nullptr);
    for (const char* record : {"accepted", "refused", "both", "unanswered"})
        tally.Made("http://127.0.0.1:5000/v2/event", record);
    const std::string url = "http://127.0.0.1:5000/v2/event";
    tally.Settled(url, Envelope("accepted"), true);
    tally.Settled(url, Envelope("refused"), false);
    tally.Settled(url, Envelope("both"), false);
    tally.Settled(url, Envelope("both"), true);
    tally.Settled(url, "not an envelope", true);
    tally.Settled("http://127.0.0.1:5000/v2/session", Envelope("unanswered"), true);

    const cli::Delivery events = tally.Count(nullptr, outbox.get(), "").at("/v2/event");
    EXPECT_EQ(events.made, 4);
    EXPECT_EQ(events.delivered, 2);
    EXPECT_EQ(events.duplicates, std::nullopt);
    EXPECT_EQ(events.refused, 1);
    EXPECT_EQ(events.pending, 0);
    EXPECT_EQ(events.lost, 1);
}

}  // namespace
