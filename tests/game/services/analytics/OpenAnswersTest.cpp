/*
 * Checks how OpenAnswers chooses between the service's answer, the cached one and none. Before the
 * wait ends, a readable 200 is used and a 204 selects the cache; other results give nothing, even
 * with a cache present. Once the wait is over, a 200 is no longer used but handed back as text for
 * the next start.
 */
#include "game/services/analytics/OpenAnswers.h"

#include "engine/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

platform::HttpResponse Answer(int status, std::string body) {
    return {status, std::move(body), platform::HttpFailure::None, ""};
}

using VelmoraSDK::OpenAnswers;
using VelmoraSDK::OpenResponse;

TEST(OpenAnswersTest, TheServicesAnswerTheCachedOneOrNoneAndAfterTheWaitOnlyTheCache) {
    struct Case {
        const char* name;
        platform::HttpResponse response;
        bool cached;
        bool waitOver;
        const char* used;  // the answer's user id, "" for none
        bool fromCache;
        bool forNextStart;
    };
    // Without a response the status is 0 and the failure field says why.
    const platform::HttpResponse noAnswer{0, {}, platform::HttpFailure::TimedOut, "timeout"};
    const Case cases[] = {
        {"200", Answer(200, R"({"user_id": "served"})"), true, false, "served", false, false},
        {"200 unreadable", Answer(200, "not json"), true, false, "", false, false},
        {"204 with a cache", Answer(204, ""), true, false, "cached", true, false},
        {"204 without one", Answer(204, ""), false, false, "", false, false},
        {"500", Answer(500, R"({"user_id": "served"})"), true, false, "", false, false},
        {"no answer", noAnswer, true, false, "", false, false},
        {"200 after the wait", Answer(200, R"({"user_id": "served"})"), true, true, "", false,
         true},
        {"204 after the wait", Answer(204, ""), true, true, "", false, false},
    };
    engine::Logging logging;
    logging.SetConsoleLevel(spdlog::level::off);
    auto log = logging.Get("Velmora");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, because both the cached answer and the end of the wait are
        // state that would carry over into the next row.
        OpenAnswers answers;
        if (c.cached) answers.SetCached(R"({"user_id": "cached"})");
        if (c.waitOver) answers.EndWait();
        const OpenAnswers::Outcome outcome = answers.Answered(c.response, OpenResponse{}, *log);
        EXPECT_EQ(outcome.use ? outcome.use->user_id : "", c.used);
        EXPECT_EQ(outcome.fromCache, c.fromCache);
        EXPECT_EQ(outcome.forNextStart.has_value(), c.forNextStart);
        // The late answer comes back as text, which must hold the service's user id and not the
        // cached one.
        if (outcome.forNextStart) {
            EXPECT_NE(outcome.forNextStart->find("served"), std::string::npos);
        }
    }
}

}  // namespace
