/*
 * Posts signed envelopes through the core's native bridge and checks which attempts come back to
 * the core's failed queue. A closed port and a missing controller must both return the record,
 * while a delivered post must leave the queue empty. Failures arrive only when the world steps, so
 * each test steps it before judging the result.
 */
#include "CoreWorld.h"

#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "game/services/analytics/VelmoraAndroid.h"
#include "game/services/analytics/records/VelmoraData.h"
#include "support/LocalHttpServer.h"
#include "support/StepUntil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using VelmoraSDK::VelmoraCore;

const std::string kRecord = R"({"type":"shop_open"})";

// Repeated calls within a test must give the same body, since the arrival test builds the envelope
// again to compare it with what the server got.
std::string Envelope(VelmoraCore& core) {
    return VelmoraSDK::SignEnvelope(kRecord, core.SessionStart(), core.GameSecret, core.Logger())
        .body;
}

// A failed attempt is reported on a later frame, through the main-thread
// queue, and the core keeps the record itself for a retry.
void ExpectKeptForRetry(testing_support::CoreWorld& t, const std::string& url, int tryCount) {
    // A failed ASSERT leaves only this helper, not the calling test, so checks placed after a call
    // to it would still run.
    ASSERT_TRUE(
        testing_support::StepUntil(t.world, [&] { return !t.core->FailedQueue().empty(); }));
    ASSERT_EQ(t.core->FailedQueue().size(), 1u);
    const auto& kept = t.core->FailedQueue()[0];
    EXPECT_EQ(kept.url, url);
    EXPECT_EQ(kept.data, kRecord);
    EXPECT_EQ(kept.tryCount, tryCount);
    // Holds because stepping stops as soon as the record appears; another step in between would
    // move the clock past the stored time.
    EXPECT_EQ(kept.lastTryTS, t.world.Time().WallClockMilliseconds());
}

TEST(VelmoraAndroidTest, APostThatFailsComesBackToTheCoreAsFailedRequest) {
    testing_support::CoreWorld t;
    ASSERT_TRUE(t.core->Native()->HasController());
    const std::string url =
        "http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/v2/event";
    // The try count goes in as 2 and is expected back as 2: the bridge returns the number it was
    // given and does not add one.
    t.core->Native()->VelmoraPost(url, Envelope(*t.core), t.core->GameID, "signature", 2, 0);
    EXPECT_TRUE(t.core->FailedQueue().empty());
    ExpectKeptForRetry(t, url, 2);
}

TEST(VelmoraAndroidTest, APostThatArrivesIsNotReported) {
    testing_support::LocalHttpServer server;
    testing_support::CoreWorld t;
    t.core->Native()->VelmoraPost(server.Url("/status/200"), Envelope(*t.core), t.core->GameID,
                                  "signature", 1, 0);
    ASSERT_TRUE(testing_support::StepUntil(t.world, [&] { return !server.Received().empty(); }));
    // The request reaches the server before its answer reaches the core, so these extra frames
    // give a wrongly reported failure time to show up.
    t.Run(0.2);
    EXPECT_TRUE(t.core->FailedQueue().empty());
    EXPECT_EQ(server.Received()[0].body, Envelope(*t.core));
    EXPECT_EQ(server.Received()[0].Header("GameID"), "nearmiss-development");
}

// A host without a native part: posts are failed attempts, queries answer "".
TEST(VelmoraAndroidTest, WithoutAControllerAPostIsAFailedAttemptAndQueriesAnswerNothing) {
    testing_support::GameWorld t;
    // Must come before the component is added, because the core looks for its controller while it
    // is being created, as the log check right after shows.
    t.world.Services().Provide<platform::AnalyticsNative>(nullptr);
    t.world.Time().SetWallClock(testing_support::CoreWorld::kNow);
    auto& core = t.world.CreateObject("Velmora").AddComponent<VelmoraCore>();
    EXPECT_TRUE(t.log->Contains("the native controller cannot be created"));
    VelmoraSDK::VelmoraAndroid& native = *core.Native();
    EXPECT_FALSE(native.HasController());
    EXPECT_EQ(native.FetchAdId(), "");
    EXPECT_EQ(native.GetBuildNumber(), "");
    native.ShowAlertDialog("Title", "Message");
    EXPECT_TRUE(t.host.dialogs->Shown().empty());

    native.VelmoraPost("http://127.0.0.1:8080/v2/event", Envelope(core), core.GameID, "sig", 3, 0);
    EXPECT_TRUE(core.FailedQueue().empty());
    // A single step is enough here, as no network answer has to be awaited, yet the failure still
    // does not show within the call itself.
    t.world.Step(0.01f);
    ASSERT_EQ(core.FailedQueue().size(), 1u);
    EXPECT_EQ(core.FailedQueue()[0].data, kRecord);
    EXPECT_EQ(core.FailedQueue()[0].tryCount, 3);
}

}  // namespace
