/*
 * Posts analytics events through a controller to a loopback server or a closed port, and checks
 * which of them come back as failures. The fixture joins a curl client to a simulated device and
 * simulated dialogs, and creates the controller for the object named "VelmoraCore". A failed post
 * returns to that object as JSON, through an operation looked up by name, and the receiver there
 * collects it. The tests step the world until the expected reports, server requests or log lines
 * are there, then compare them with what was sent.
 */
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "platform/desktop/DesktopAnalyticsNative.h"

#include "engine/Engine.h"
#include "engine/ParseJson.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/simulated/SimulatedDevice.h"
#include "platform/simulated/SimulatedNativeDialogs.h"
#include "support/LocalHttpServer.h"
#include "support/StepUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

using testing_support::LocalHttpServer;
using testing_support::StepUntil;

// Stands where the analytics core would: takes the failure reports by name.
struct ReportReceiver : engine::Behaviour {
    // In order of arrival, which need not be the order of posting, so the tests match a report to
    // its post by its contents.
    std::vector<std::string> reports;
    bool allOnMainThread = true;
    std::thread::id mainThread = std::this_thread::get_id();

    void FailedRequest(std::string json) {
        reports.push_back(std::move(json));
        // Once false it stays false, so one report on the wrong thread is not covered up by later
        // ones on the right one.
        allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
    }
};

// The world's clock starts here, which makes it the lower bound for the lastTryTS of a report.
constexpr std::int64_t kStartMs = 1'700'000'000'000;

struct DesktopAnalyticsNativeTest : ::testing::Test {
    DesktopAnalyticsNativeTest() {
        world.Logs().SetConsoleLevel(spdlog::level::off);
        // The strings matter here: a report names its object and operation as text, and no test
        // calls FailedRequest itself.
        world.Registry()
            .Register<ReportReceiver>("ReportReceiver")
            .Operation("FailedRequest", &ReportReceiver::FailedRequest);
        world.Time().SetWallClock(kStartMs);
        // The object and the controller must be given the same name, or a report finds no object
        // to go to.
        receiver = &world.CreateObject("VelmoraCore").AddComponent<ReportReceiver>();
        controller = native.Create("VelmoraCore");
    }

    std::string ClosedUrl() {
        return "http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/v2/event";
    }

    // The order of the members counts. The client, device, dialogs and native part are built from
    // the world, so it is declared before them and destroyed after them, and the server outlives
    // them all.
    LocalHttpServer server;
    engine::Engine world;
    std::shared_ptr<engine::LogCapture> log = world.Logs().Capture();
    std::shared_ptr<CurlHttpClient> http = std::make_shared<CurlHttpClient>(
        world.MainThread(), world.Log("platform"), CurlHttpClientOptions{.totalTimeoutSeconds = 5});
    std::shared_ptr<SimulatedDevice> device =
        std::make_shared<SimulatedDevice>(world.Log("platform"));
    std::shared_ptr<SimulatedNativeDialogs> dialogs =
        std::make_shared<SimulatedNativeDialogs>(world.Log("platform"));
    DesktopAnalyticsNative native{world, http, device, dialogs, nullptr};
    // Owned by the world: once its object is destroyed, this pointer must not be followed.
    ReportReceiver* receiver = nullptr;
    std::unique_ptr<AnalyticsController> controller;
};

TEST_F(DesktopAnalyticsNativeTest, AFailedAttemptComesBackAsFailedRequestWithTheRequest) {
    struct Case {
        std::string url;
        std::string body;
        std::string data;  // as the report gives it back
    };
    // Two posts find no listener and two get a status that is no delivery; a redirect counts as a
    // failure too. The first body checks that quotes and backslashes survive being wrapped in JSON
    // again. In the last, the byte ff cannot stand in UTF-8, so it comes back as the replacement
    // character, the three bytes ef bf bd.
    const Case cases[] = {
        {ClosedUrl(), R"({"data":"{\"event\":1}","current_session_id":7})",
         R"({"data":"{\"event\":1}","current_session_id":7})"},
        {server.Url("/status/503"), "{}", "{}"},
        {server.Url("/status/302"), "{}", "{}"},
        {ClosedUrl(), "not \xff utf-8", "not \xef\xbf\xbd utf-8"},
    };
    // The try count doubles as a tag: the third case is sent with 3, and its report is matched to
    // cases[3 - 1].
    for (std::size_t i = 0; i < std::size(cases); ++i)
        controller->VelmoraPost(cases[i].url, cases[i].body, "game-7", "signature",
                                static_cast<std::int32_t>(i + 1), 0);
    ASSERT_TRUE(StepUntil(world, [&] { return receiver->reports.size() >= std::size(cases); }));
    EXPECT_TRUE(receiver->allOnMainThread);

    std::vector<std::string> urls;
    for (const std::string& report : receiver->reports) {
        auto parsed = engine::ParseJson(report);
        ASSERT_TRUE(parsed.document) << report;
        const nlohmann::json& request = *parsed.document;
        // The five are outboxId, tryCount, url, data and lastTryTS; a field added to the report
        // fails here.
        ASSERT_EQ(request.size(), 5u) << report;
        EXPECT_EQ(request.at("outboxId"), 0);
        const std::int32_t tryCount = request.at("tryCount").get<std::int32_t>();
        // Both bounds are asserted because the value is about to be an index.
        ASSERT_GE(tryCount, 1);
        ASSERT_LE(tryCount, static_cast<std::int32_t>(std::size(cases)));
        const Case& sent = cases[tryCount - 1];
        EXPECT_EQ(request.at("url"), sent.url);
        EXPECT_EQ(request.at("data"), sent.data);
        const std::int64_t lastTry = request.at("lastTryTS").get<std::int64_t>();
        EXPECT_GE(lastTry, kStartMs);
        EXPECT_LE(lastTry, world.Time().WallClockMilliseconds());
        urls.push_back(sent.url);
    }
    // A case reported twice would leave the list with an entry too many, or another case without
    // its own.
    EXPECT_THAT(urls, ::testing::UnorderedElementsAre(cases[0].url, cases[1].url, cases[2].url,
                                                      cases[3].url));
    EXPECT_EQ(log->Count("post to "), 4);
}

TEST_F(DesktopAnalyticsNativeTest, ADeliveredPostCarriesTheThreeHeadersAndSendsNothingBack) {
    controller->VelmoraPost(server.Url("/status/201"), R"({"data":"x"})", "game-7",
                            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843", 1,
                            0);
    ASSERT_TRUE(StepUntil(world, [&] { return server.Received().size() == 1; }));
    // The server has the request before the client has dealt with the answer, so a few more frames
    // give a mistaken report time to show up.
    for (int i = 0; i < 10; ++i) world.Step(0.01f);
    EXPECT_TRUE(receiver->reports.empty());

    const testing_support::ReceivedRequest request = server.Received().at(0);
    EXPECT_EQ(request.body, R"({"data":"x"})");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    EXPECT_EQ(request.Header("Authorization"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(request.Header("GameID"), "game-7");
}

// What the service refuses for good is dropped with its status; a timeout or a
// "too many" is worth another try.
TEST_F(DesktopAnalyticsNativeTest, APostRefusedForGoodIsDroppedAndATransientRefusalRetried) {
    struct Case {
        int status;
        bool retried;
    };
    const Case cases[] = {{400, false}, {401, false}, {404, false}, {499, false},
                          {408, true},  {429, true},  {500, true}};
    std::vector<std::string> refused;
    // The connection lasts as long as this variable, so it must be held until the posts have
    // settled. The text after the last slash is the status: ".../status/401" gives "401".
    auto settled = native.Settled().ConnectScoped([&](const SettledPost& post) {
        if (!post.accepted) refused.emplace_back(post.url.substr(post.url.rfind('/') + 1));
    });
    // The status is sent as the try count as well, so a report tells which status caused it.
    for (const Case& c : cases)
        controller->VelmoraPost(server.Url("/status/" + std::to_string(c.status)), "{}", "game-7",
                                "signature", c.status, 0);
    ASSERT_TRUE(StepUntil(world, [&] { return server.Received().size() == std::size(cases); }));
    ASSERT_TRUE(
        StepUntil(world, [&] { return receiver->reports.size() == 3 && refused.size() == 4; }));
    // Further frames would bring out a post that was both dropped and reported, or reported twice.
    for (int i = 0; i < 10; ++i) world.Step(0.01f);
    std::vector<int> retried;
    for (const std::string& report : receiver->reports)
        retried.push_back(nlohmann::json::parse(report)["tryCount"].get<int>());
    EXPECT_THAT(retried, ::testing::UnorderedElementsAre(408, 429, 500));
    EXPECT_THAT(refused, ::testing::UnorderedElementsAre("400", "401", "404", "499"));
    EXPECT_TRUE(log->Contains("(status 401); it is dropped"));
}

TEST_F(DesktopAnalyticsNativeTest, AReportWithoutItsReceiverIsLogged) {
    controller->VelmoraPost(ClosedUrl(), "{}", "game-7", "signature", 1, 0);
    // No frame has run since the post, so the failure comes back when its receiver is already
    // gone.
    world.Destroy(receiver->Owner());
    ASSERT_TRUE(StepUntil(world, [&] { return log->Contains("has nobody to go back to"); }));
    EXPECT_TRUE(log->Contains("no active object \"VelmoraCore\""));
}

TEST_F(DesktopAnalyticsNativeTest, IdentityComesFromTheDeviceAndDialogsGoToTheDialogPort) {
    // The controller already exists at this point, so it has to ask the device at the time of the
    // call and not keep what it read when it was made.
    device->MutableProfile().advertisingId = "ad-42";
    device->MutableProfile().buildNumber = "173";
    EXPECT_EQ(controller->FetchAdId(), "ad-42");
    EXPECT_EQ(controller->GetBuildNumber(), "173");

    controller->ShowAlertDialog("Oops", "Try again later");
    controller->ShowForceUpdate("Update", "Please update the game");
    EXPECT_THAT(dialogs->Shown(),
                ::testing::ElementsAre(
                    ShownDialog{DialogKind::Alert, "Oops", "Try again later"},
                    ShownDialog{DialogKind::UpdatePrompt, "Update", "Please update the game"}));
}

}  // namespace
}  // namespace platform
