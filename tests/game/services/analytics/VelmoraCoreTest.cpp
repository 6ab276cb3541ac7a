/*
 * Checks which analytics core answers as the instance when several are made, and how its request
 * queue is bounded, reported, heard and stamped with a session. CoreWorld starts with a core in
 * t.core; GameWorld has none until a scene holding one is loaded. Velmora's static calls reach the
 * queue through the current instance, and the tests read records back from that queue. Time moves
 * by stepping the world, so log delays, removals and scene loads take effect at a known step.
 */
#include "CoreWorld.h"

#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "game/services/analytics/Velmora.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using VelmoraSDK::Velmora;
using VelmoraSDK::VelmoraCore;

// A scene document of one object holding a core with the given queue bound.
nlohmann::json SceneWithCore(int maxQueueSize) {
    // The extra braces around the component make a list of one object; with one pair fewer it
    // would be the object itself.
    const nlohmann::json core = {
        {"name", "Velmora"},
        {"components", {{{"type", "VelmoraCore"}, {"maxQueueSize", maxQueueSize}}}}};
    // array() states the list outright, so that a single braced value cannot be taken for the
    // value itself.
    return {{"objects", nlohmann::json::array({core})}};
}

TEST(VelmoraCoreTest, ASecondCoreRemovesItsObjectAndTheFirstStays) {
    testing_support::CoreWorld t;
    auto& second = t.world.CreateObject("Velmora copy");
    second.AddComponent<VelmoraCore>();
    // The second core's object is looked for after a step, when its removal has taken place.
    t.world.Step(0.1f);
    EXPECT_EQ(t.world.Objects().Find("Velmora copy"), nullptr);
    EXPECT_EQ(VelmoraCore::Instance(), t.core);

    // Once the first core is gone the instance is null, not stale, which is what lets a later core
    // take the place at once, without a step.
    t.world.Destroy(t.core->Owner());
    t.world.Step(0.1f);
    EXPECT_EQ(VelmoraCore::Instance(), nullptr);
    auto& next = t.world.CreateObject("Velmora again").AddComponent<VelmoraCore>();
    EXPECT_EQ(VelmoraCore::Instance(), &next);
}

TEST(VelmoraCoreTest, TheCoreOutlivesTheSceneItCameWithAndALaterCopyGoes) {
    testing_support::GameWorld t;
    // The bounds differ, 2 and 5, so that the surviving core can be told by its bound as well as
    // by its address.
    t.world.Scenes().AddScene({"Startup", {}, SceneWithCore(2)});
    t.world.Scenes().AddScene({"Level", {}, SceneWithCore(5)});
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.1f);
    VelmoraCore* first = VelmoraCore::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->maxQueueSize, 2);
    t.world.Scenes().LoadScene(1);
    // Several frames, so that the load lands and the second scene's copy is removed before the
    // cores are counted.
    t.Run(0.3, 0.1f);
    EXPECT_EQ(VelmoraCore::Instance(), first);
    EXPECT_EQ(t.world.Objects().FindObjectsOfType<VelmoraCore>().size(), 1u);
    // Removing a copy is normal when scenes change, so it leaves no line in the log.
    EXPECT_TRUE(t.log->Lines().empty());
}

TEST(VelmoraCoreTest, TheQueueDropsItsOldestBeyondItsBoundAndLogsTheCountOnceASecond) {
    testing_support::CoreWorld t;
    t.core->maxQueueSize = 3;
    // With a bound of 3, levels 0, 1 and 2 are dropped as 3, 4 and 5 arrive, so the queue runs
    // from 3 to 5. The first drop is logged at once with a count of 1; the other two are counted
    // silently.
    for (int level = 0; level < 6; ++level) Velmora::Event("e", level);
    ASSERT_EQ(t.core->Queue().size(), 3u);
    EXPECT_EQ(t.Record(0)["level"], 3);
    EXPECT_EQ(t.Last()["level"], 5);
    const std::string line = "the queue holds at most 3 requests: dropped the ";
    EXPECT_EQ(t.log->Count(line + "1 oldest"), 1);
    EXPECT_EQ(t.log->Lines().size(), 1u);

    // The two dropped since wait for a second to pass, then go at the end of a frame.
    t.world.Step(0.5f);
    EXPECT_EQ(t.log->Lines().size(), 1u);
    // 0.5 and 0.6 make 1.1 seconds since the first line, so the two held back are now reported
    // together.
    t.world.Step(0.6f);
    EXPECT_EQ(t.log->Count(line + "2 oldest"), 1);
    EXPECT_EQ(t.log->Lines().size(), 2u);

    // One still waiting when the core goes is not lost.
    Velmora::Event("e", 6);
    t.world.Destroy(t.core->Owner());
    t.world.Step(0.1f);
    // Count matches part of a line, so the prefix finds the three reports: 1, 2 and 1. The last is
    // written as the core is destroyed, less than a second after the one before it.
    EXPECT_EQ(t.log->Count(line), 3);
    EXPECT_EQ(t.log->Lines().back().text, line + "1 oldest");
}

TEST(VelmoraCoreTest, AQueueBoundBelowOneHoldsOneRequest) {
    testing_support::GameWorld t;
    t.world.Scenes().AddScene({"Startup", {}, SceneWithCore(0)});
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.1f);
    // A bound of 0 would leave no room for the request being queued, so it is reported and 1 is
    // used.
    EXPECT_TRUE(t.log->Contains("maxQueueSize 0 is below 1; the queue holds 1 request"));
    Velmora::Event("e", 1);
    Velmora::Event("e", 2);
    ASSERT_EQ(VelmoraCore::Instance()->Queue().size(), 1u);
}

TEST(VelmoraCoreTest, ListenersSeeEveryRequestQueuedEvenWhenOneDrainsTheQueue) {
    testing_support::CoreWorld t;
    std::vector<std::string> seen;
    // This listener empties the queue while the signal is still going round, so the request passed
    // on to the next listener must not depend on its place in the queue.
    t.core->requestQueued.Connect(
        [&](const VelmoraSDK::VelmoraRequest&) { t.core->Queue().clear(); });
    t.core->requestQueued.Connect(
        [&](const VelmoraSDK::VelmoraRequest& request) { seen.push_back(request.url); });
    Velmora::Event("e", 1);
    Velmora::IronsourceAdRevenueEvent("{}");
    EXPECT_THAT(seen, ::testing::ElementsAre("http://127.0.0.1:8080/v2/event",
                                             "http://127.0.0.1:8080/v2/adrevenue"));
    EXPECT_TRUE(t.core->Queue().empty());
}

TEST(VelmoraCoreTest, RecordsBeforeTheFirstSessionAreStampedWithSessionZero) {
    testing_support::CoreWorld t;
    EXPECT_EQ(t.core->GetCurrentSession(), nullptr);
    Velmora::Event("early", 1);
    // Zero stands for no session, matching the null session above.
    EXPECT_EQ(t.Last()["session_id"], 0);
    // One second of world time moves the wall clock by 1000 milliseconds, so the session's start
    // differs from kNow.
    t.world.Step(1.0f);
    const auto& session = t.core->BeginSession();
    EXPECT_EQ(t.core->GetCurrentSession(), &session);
    EXPECT_EQ(session.start_time, testing_support::CoreWorld::kNow + 1000);
    Velmora::Event("later", 1);
    EXPECT_EQ(t.Last()["session_id"], testing_support::CoreWorld::kNow + 1000);
}

}  // namespace
