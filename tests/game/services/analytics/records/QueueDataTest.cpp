/*
 * Checks that a saved list of requests survives being written as JSON and read again, and what
 * reading does with damaged input. A bad entry costs that entry alone, while a text without a list
 * gives no result. Both leave a reason in the log, which the tests read through the world's log
 * sink.
 */
#include "engine/Log.h"
#include "game/services/analytics/records/QueueData.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using VelmoraSDK::QueueData;
using VelmoraSDK::VelmoraRequest;

TEST(QueueDataTest, ASavedListReadsBackAsItWasWritten) {
    testing_support::TestWorld t;
    auto& log = *t.world.Log("test");
    const QueueData saved{{{"http://127.0.0.1:8080/v2/event", R"({"type":"a \"b\""})", 3, 1700},
                           {"http://127.0.0.1:8080/v2/session", "{}", 0, 0}}};
    const std::string text = saved.ToJson(log);
    // Compares the first 47 characters of the raw text, which fixes the outer member's name and
    // that url comes first, neither of which a round trip would show.
    EXPECT_EQ(text.substr(0, 47), R"({"queue":[{"url":"http://127.0.0.1:8080/v2/even)");
    const auto read = QueueData::Parse(text, log);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->queue.size(), 2u);
    EXPECT_EQ(read->queue[0].data, saved.queue[0].data);
    EXPECT_EQ(read->queue[0].tryCount, 3);
    EXPECT_EQ(read->queue[0].lastTryTS, 1700);
    EXPECT_EQ(read->queue[1].url, saved.queue[1].url);
    EXPECT_TRUE(t.log->Lines().empty());
}

TEST(QueueDataTest, BadEntriesAreSkippedAndOutOfRangeTryCountsClamped) {
    testing_support::TestWorld t;
    // Entry 0 is kept with its count raised from -5 to 0, and entry 3 with 1e12 lowered to the
    // largest 32-bit value. Entry 1 has a number for data, entry 2 is no object and entry 4 has a
    // fraction, so these are skipped.
    const auto read = QueueData::Parse(R"({"queue": [
        {"url": "u1", "data": "d1", "tryCount": -5, "lastTryTS": 1},
        {"url": "u2", "data": 7, "tryCount": 1, "lastTryTS": 1},
        "not a request",
        {"url": "u3", "data": "d3", "tryCount": 1e12, "lastTryTS": 2},
        {"url": "u4", "data": "d4", "tryCount": 1.5, "lastTryTS": 3}]})",
                                       *t.world.Log("test"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->queue.size(), 2u);
    EXPECT_EQ(read->queue[0].url, "u1");
    EXPECT_EQ(read->queue[0].tryCount, 0);
    EXPECT_EQ(read->queue[1].url, "u3");
    EXPECT_EQ(read->queue[1].tryCount, std::numeric_limits<std::int32_t>::max());
    // The numbers in the log are positions in the saved list, counted from 0, not in the shorter
    // list that was read.
    EXPECT_TRUE(t.log->Contains("saved request 1 is skipped: the request's \"data\""));
    EXPECT_TRUE(t.log->Contains("saved request 2 is skipped: the request is not a JSON object"));
    EXPECT_TRUE(t.log->Contains("saved request 4 is skipped"));
}

TEST(QueueDataTest, ATextThatHoldsNoListIsRefusedWithTheReason) {
    // In turn: empty, a list at the top, a queue that is an object, no queue member, and a text
    // cut short.
    for (const char* text : {"", "[]", R"({"queue": {}})", R"({"other": []})", "{\"queue\": ["}) {
        // A fresh world for each text keeps the count of one line true for that text alone.
        testing_support::TestWorld t;
        EXPECT_FALSE(QueueData::Parse(text, *t.world.Log("test"))) << text;
        ASSERT_EQ(t.log->Lines().size(), 1u) << text;
        EXPECT_TRUE(t.log->Contains("the saved request list is not read")) << text;
    }
}

}  // namespace
