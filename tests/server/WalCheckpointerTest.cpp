#include "server/AnalyticsStore.h"
#include "server/WalCheckpointer.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The commits turn the checkpoints over to the checkpointer's thread; pages
// reaching the database file while the WAL is still short of the size at
// which a commit checkpoints itself show that thread at work.
TEST(WalCheckpointerTest, CommittedPagesReachTheDatabaseFileFromItsOwnThread) {
    testing_support::TempDir dir;
    std::string error;
    auto store = server::AnalyticsStore::Open(dir / "analytics.db", error);
    ASSERT_TRUE(store) << error;
    const std::uintmax_t empty = std::filesystem::file_size(dir / "analytics.db");
    // About three pages a request: past the pages that make a checkpoint due,
    // well short of those that make a commit do one.
    const int requests = server::WalCheckpointer::kDuePages / 2;
    for (int i = 0; i < requests; ++i) {
        const std::string text = std::to_string(i) + std::string(4000, 'x');
        ASSERT_TRUE(store->Add({.endpoint = "/v2/event", .body = text, .record = text}, error))
            << error;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::filesystem::file_size(dir / "analytics.db") <= empty &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(std::filesystem::file_size(dir / "analytics.db"), empty);
    EXPECT_EQ(store->Counts().accepted, requests);

    store.reset();
    store = server::AnalyticsStore::Open(dir / "analytics.db", error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->Requests().size(), std::size_t(requests));
}

}  // namespace
