/*
 * Runs the core's event queue against a local HTTP server and checks what is posted, when, and
 * what is posted again. Events wait in the queue until the ready flag is set and the world steps;
 * a refused post moves to the failed queue, and a later step sends it again. Both hand-overs
 * happen inside world steps, so the tests step the world before they look.
 */
#include "CoreWorld.h"

#include "engine/Time.h"
#include "game/services/analytics/Velmora.h"
#include "platform/HmacSha256.h"
#include "support/LocalHttpServer.h"
#include "support/StepUntil.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using testing_support::CoreWorld;
using testing_support::LocalHttpServer;
using VelmoraSDK::Velmora;
using VelmoraSDK::VelmoraCore;

// A core sending to a local service, its start-up finished.
struct TransportWorld {
    // Declared before the core because the core's initializer asks it for its URL; it is also
    // destroyed after the core.
    LocalHttpServer server;
    CoreWorld t{server.Url("")};

    TransportWorld() {
        t.core->sdkIsReady = true;
        t.world.Step(0.01f);
    }
    bool Received(std::size_t count) {
        return testing_support::StepUntil(t.world,
                                          [&] { return server.Received().size() >= count; });
    }
};

TEST(TransportTest, NothingLeavesBeforeTheStartUpHasFinishedThenEverythingLeavesAtOnce) {
    LocalHttpServer server;
    server.SetAnswer("/v2/event", 200, "{}");
    CoreWorld t(server.Url(""));
    Velmora::Event("first", 1);
    Velmora::Event("second", 1);
    t.Run(0.5);
    EXPECT_EQ(t.core->Queue().size(), 2u);
    EXPECT_TRUE(server.Received().empty());

    t.core->sdkIsReady = true;
    t.world.Step(0.01f);
    // One step empties the queue, but the posts may still be on their way, hence the wait that
    // follows.
    EXPECT_TRUE(t.core->Queue().empty());
    ASSERT_TRUE(testing_support::StepUntil(t.world, [&] { return server.Received().size() == 2; }));
    for (const auto& request : server.Received()) {
        EXPECT_EQ(request.path, "/v2/event");
        // The signature covers the exact bytes of the body, so parsing and writing the JSON again
        // before this check could break the match.
        EXPECT_EQ(request.Header("Authorization"),
                  platform::HmacSha256(testing_support::GameWorld::kGameSecret, request.body));
    }
    // Posts run side by side, so they may arrive in either order.
    std::set<std::string> types;
    for (const auto& request : server.Received()) {
        const auto envelope = nlohmann::json::parse(request.body);
        types.insert(nlohmann::json::parse(envelope["data"].get<std::string>())["type"]);
    }
    EXPECT_EQ(types, (std::set<std::string>{"first", "second"}));
    // The first attempt of a request never tried counts from the epoch.
    const std::string since = std::to_string(t.world.Time().WallClockMilliseconds() - 10);
    // Eight digits of a 13-digit millisecond clock leave five out, so the match is only as fine as
    // 100 seconds and tolerates small timing differences.
    EXPECT_TRUE(t.log->Contains("0 - " + since.substr(0, 8)));
    EXPECT_TRUE(t.log->Contains(" -> " + server.Url("/v2/event") + " : {\"platform\""));
}

TEST(TransportTest, AFailedAttemptIsRetriedOnlyOnceItsDelayHasPassed) {
    TransportWorld w;
    w.server.SetAnswer("/v2/event", 500, "{}");
    Velmora::Event("flaky", 1);
    ASSERT_TRUE(w.Received(1));
    // The server having the request does not mean the core has handled the 500 yet.
    ASSERT_TRUE(
        testing_support::StepUntil(w.t.world, [&] { return !w.t.core->FailedQueue().empty(); }));
    EXPECT_EQ(w.t.core->FailedQueue()[0].tryCount, 1);
    const std::int64_t failedAt = w.t.core->FailedQueue()[0].lastTryTS;
    // Frames of game time pass the wall clock on with them.
    while (w.t.world.Time().WallClockMilliseconds() - failedAt < 1900) w.t.world.Step(0.05f);
    // With 50 ms frames the loop ends between 1900 and about 1950 ms, still short of the 2000 ms
    // delay.
    EXPECT_EQ(w.server.Received().size(), 1u);
    EXPECT_EQ(w.t.core->FailedQueue().size(), 1u);
    // Changed before the retry falls due, otherwise it would fail as well and the record would
    // return to the failed queue.
    w.server.SetAnswer("/v2/event", 200, "{}");
    while (w.t.world.Time().WallClockMilliseconds() - failedAt <= 2000) w.t.world.Step(0.05f);
    w.t.world.Step(0.05f);
    EXPECT_TRUE(w.t.core->FailedQueue().empty());
    ASSERT_TRUE(w.Received(2));
    // The second post is the failed record's retry.
    const auto envelope = nlohmann::json::parse(w.server.Received().at(1).body);
    EXPECT_EQ(nlohmann::json::parse(envelope["data"].get<std::string>())["type"], "flaky");
}

}  // namespace
