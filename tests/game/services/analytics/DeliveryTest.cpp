/*
 * Drives Delivery on its own, with a logger and a null second argument, so that its first-attempt
 * queue, its retry list and its handling of a saved list can be checked without an engine world or
 * an HTTP client. The tests pass the time in as milliseconds, which makes the retry delays exact.
 * Requests leave through the callback given to Process; failures come back through Failed as JSON
 * text, in which the record sits inside an envelope. Merge takes in what an earlier run saved,
 * while Unsent and Saved hand over what is left.
 */
#include "game/services/analytics/Delivery.h"

#include "engine/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using VelmoraSDK::Delivery;
using VelmoraSDK::QueueData;
using VelmoraSDK::VelmoraRequest;

// A delivery without an outbox or a world, and what it sends.
struct Plain {
    engine::Logging logging;
    std::shared_ptr<engine::LogCapture> log = logging.Capture();
    std::shared_ptr<spdlog::logger> logger = logging.Get("Velmora");
    // Members are built in the order they are declared, so the logger has to stand above the
    // delivery that is constructed from it.
    Delivery delivery{*logger, nullptr};
    std::vector<VelmoraRequest> sent;

    Plain() {
        logging.SetConsoleLevel(spdlog::level::off);
        delivery.SetBaseUrl("http://now");
    }
    void Process(std::int64_t now) {
        delivery.Process(now, [&](const VelmoraRequest& request) { sent.push_back(request); });
    }
    // The report the native part sends back for a failed attempt.
    static std::string Report(const VelmoraRequest& request) {
        // The record is wrapped twice: the envelope is dumped to a string, and that string becomes
        // the data field of the report. Failed has to undo both layers to get the bare record
        // back.
        return nlohmann::json{
            {"url", request.url},
            {"data", nlohmann::json{{"data", request.data}, {"current_session_id", 1}}.dump()},
            {"tryCount", request.tryCount},
            {"lastTryTS", request.lastTryTS}}
            .dump();
    }
};

TEST(DeliveryTest, ARetryWaitsTwoToThePowerOfItsTriesModuloSixSeconds) {
    struct Case {
        std::int32_t tryCount;
        std::int64_t milliseconds;
    };
    // Six tries give 6 % 6 = 0 and so start again at 1000 ms; 2147483647 % 6 is 1, hence 2000. The
    // row for -4 expects 2000 as well, which neither remainder of -4 would give, so a negative
    // count has a rule of its own.
    for (const Case& c :
         {Case{0, 1000}, Case{1, 2000}, Case{2, 4000}, Case{3, 8000}, Case{4, 16000},
          Case{5, 32000}, Case{6, 1000}, Case{7, 2000}, Case{-4, 2000}, Case{2147483647, 2000}}) {
        EXPECT_EQ(Delivery::RetryDelayMilliseconds(c.tryCount), c.milliseconds) << c.tryCount;
    }
}

// A failed attempt goes again only once more than its delay has passed since
// the failure, its try counted and its time the attempt's.
TEST(DeliveryTest, AFailureIsRetriedOnlyPastItsDelay) {
    struct Case {
        std::int32_t tries;
        std::int64_t waited;
        bool again;
    };
    // The comparison is strict: one try means 2000 ms, so a wait of exactly 2000 sends nothing and
    // 2001 does. Six tries wrap to 1000 ms, so 1001 is enough.
    for (const Case& c : {Case{1, 2000, false}, Case{1, 2001, true}, Case{5, 31'999, false},
                          Case{5, 32'001, true}, Case{6, 1001, true}}) {
        SCOPED_TRACE(std::to_string(c.tries) + " tries, " + std::to_string(c.waited) + " ms");
        Plain p;
        // The report carries a last try time of 0 while the failure is given as 10'000. Counted
        // from 0, the rows that expect no retry would already be due, so they show that the delay
        // runs from the failure.
        ASSERT_TRUE(
            p.delivery.Failed(Plain::Report({"http://now/v2/event", "{}", c.tries, 0}), 10'000));
        p.Process(10'000 + c.waited);
        ASSERT_EQ(p.sent.size(), c.again ? 1u : 0u);
        if (!c.again) continue;
        EXPECT_EQ(p.sent[0].tryCount, c.tries + 1);
        EXPECT_EQ(p.sent[0].lastTryTS, 10'000 + c.waited);
        EXPECT_EQ(p.sent[0].data, "{}") << "the record, not the envelope that was sent";
    }
}

TEST(DeliveryTest, ReportsThatAreNoRequestOrNoEnvelopeAreDropped) {
    Plain p;
    EXPECT_FALSE(p.delivery.Failed("not json", 0));
    // This one parses as a request, but its data is an empty object without the envelope's fields,
    // so it is turned down at a later step with a message of its own.
    EXPECT_FALSE(p.delivery.Failed(R"({"url": "http://now/v2/event", "data": "{}"})", 0));
    EXPECT_TRUE(p.log->Contains("the report is not a request"));
    EXPECT_TRUE(p.log->Contains("holds no envelope"));
    EXPECT_TRUE(p.delivery.FailedQueue().empty());
}

// Without an outbox the lists are all there is: the queue drops its oldest,
// the retry list what comes past its cap.
TEST(DeliveryTest, WithoutAnOutboxTheBoundsDrop) {
    Plain p;
    p.delivery.SetMaxQueueSize(2);
    for (const char* record : {"1", "2", "3"}) p.delivery.Add({"http://now/v2/event", record}, 0);
    EXPECT_THAT(p.delivery.Queue(), ::testing::SizeIs(2));
    EXPECT_EQ(p.delivery.Queue().front().data, "2");
    EXPECT_TRUE(p.log->Contains("dropped the 1 oldest"));
    // The loop includes the cap itself and so reports one failure too many; the last one must find
    // the list full.
    for (std::size_t i = 0; i <= Delivery::MAX_FAILED_COUNT; ++i)
        p.delivery.Failed(Plain::Report({"http://now/v2/event", std::to_string(i), 1, 0}), 0);
    EXPECT_EQ(p.delivery.FailedQueue().size(), Delivery::MAX_FAILED_COUNT);
    EXPECT_TRUE(p.log->Contains("Failed Queue size -> 100"));
}

// The saved list goes to this run's service, each request once and due at
// once, before the failures reported since.
TEST(DeliveryTest, ASavedListJoinsTheRetriesForThisRunsServiceWithoutRepeats) {
    Plain p;
    p.delivery.Failed(Plain::Report({"http://now/v2/event", "recent", 1, 0}), 50'000);
    QueueData saved{{{"http://old:1234/v2/event", "a", 3, 40'000},
                     {"http://old:1234/v2/event", "a", 4, 41'000},
                     {"http://other/v2/session", "b", 1, 42'000}}};
    EXPECT_FALSE(p.delivery.Merge(saved)) << "without an outbox the file is still needed";
    std::vector<std::string> lists;
    for (const VelmoraRequest& request : p.delivery.FailedQueue())
        lists.push_back(request.url + " " + request.data + " " + std::to_string(request.tryCount));
    EXPECT_THAT(lists,
                ::testing::ElementsAre("http://now/v2/event a 0", "http://now/v2/session b 0",
                                       "http://now/v2/event recent 1"));
    // The recent failure happened 1 ms ago and has one try, so it has to wait more than 2000 ms.
    p.Process(50'001);
    EXPECT_EQ(p.sent.size(), 2u) << "the saved ones are due at once, the recent one is not";
}

TEST(DeliveryTest, WhatIsUnsentIsSavedRetriesFirstAndTheListsStartAgain) {
    Plain p;
    p.delivery.Failed(Plain::Report({"http://now/v2/event", "failed", 1, 0}), 0);
    p.delivery.Add({"http://now/v2/event", "queued"}, 0);
    const QueueData unsent = p.delivery.Unsent();
    ASSERT_EQ(unsent.queue.size(), 2u);
    EXPECT_EQ(unsent.queue[0].data, "failed");
    EXPECT_EQ(unsent.queue[1].data, "queued");
    // Taking the unsent list and emptying the lists are two calls; a caller that could not store
    // the data must not make this second one, or the requests would be gone from memory.
    p.delivery.Saved();
    EXPECT_TRUE(p.delivery.FailedQueue().empty());
    EXPECT_TRUE(p.delivery.Queue().empty());
}

}  // namespace
