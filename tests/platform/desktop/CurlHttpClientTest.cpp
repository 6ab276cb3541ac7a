/*
 * Exercises the curl client against a local HTTP server. Transfers run off the main thread, and
 * their outcomes are handed over while the world steps a frame or inside Shutdown. Post ties each
 * request to an Outcome owned by the fixture, AllAnswered steps the world until each one has been
 * called back, and the tests then compare the response with what the server received. Options must
 * be set before the first use of Client(), which builds the client from them. The later tests
 * cover the ways a client ends, from an orderly shutdown to a world that dies around it.
 */
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/ServiceRegistry.h"
#include "platform/desktop/CurlHttpClient.h"

#include "support/LocalHttpServer.h"
#include "support/StepUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace platform {
namespace {

using testing_support::LocalHttpServer;
using testing_support::StepUntil;

// What one post brought back, and where.
struct Outcome {
    // Empty until the callback has run, so tests look inside only once the post is known to be
    // answered.
    std::optional<HttpResponse> response;
    // A count rather than a flag, so that a second callback for the same post shows up.
    int calls = 0;
    bool onMainThread = false;
};

struct CurlHttpClientTest : ::testing::Test {
    CurlHttpClientTest() {
        world.Logs().SetConsoleLevel(spdlog::level::off);
        options.totalTimeoutSeconds = 5;
        // Kept short because some tests end with a request the server still holds, and shutting
        // down waits up to this long for it.
        options.shutdownWaitSeconds = 0.2;
    }

    // Built on first use, so a test can change options first. Changes made after that need
    // client.reset() to take effect.
    CurlHttpClient& Client() {
        if (!client) client = std::make_unique<CurlHttpClient>(world.MainThread(), log, options);
        return *client;
    }
    // Posts and notes the outcome; the outcomes live as long as the test.
    Outcome& Post(std::string url, std::vector<HttpHeader> headers = {}, std::string body = "{}") {
        // Each Outcome has its own allocation because the callback keeps a reference to it; when
        // the vector grows, only the pointers move.
        auto& outcome = *outcomes.emplace_back(std::make_unique<Outcome>());
        Client().Post({std::move(url), std::move(headers), std::move(body)},
                      [&outcome, main = std::this_thread::get_id()](const HttpResponse& response) {
                          outcome.response = response;
                          ++outcome.calls;
                          outcome.onMainThread = std::this_thread::get_id() == main;
                      });
        return outcome;
    }
    // Looks at every post made since the test began, so posts answered earlier do not hold it up.
    bool AllAnswered() {
        return StepUntil(world, [&] {
            for (auto& outcome : outcomes)
                if (outcome->calls == 0) return false;
            return true;
        });
    }

    // Members are destroyed in reverse order, so the client goes before the world whose queue it
    // was given and before the server it talks to.
    LocalHttpServer server;
    engine::Engine world;
    std::shared_ptr<engine::LogCapture> capture = world.Logs().Capture();
    std::shared_ptr<spdlog::logger> log = world.Log("platform");
    CurlHttpClientOptions options;
    std::unique_ptr<CurlHttpClient> client;
    std::vector<std::unique_ptr<Outcome>> outcomes;
};

TEST_F(CurlHttpClientTest, AnAnswerComesBackOnceOnTheMainThreadDuringAFrame) {
    Outcome& outcome =
        Post(server.Url("/status/200"),
             {{"Content-Type", "application/json"}, {"GameID", "game-7"}}, R"({"data":"hello"})");
    // However long the answer has been there, only a frame hands it over.
    for (int i = 0; i < 200 && server.Received().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The server has recorded the request by now, but its answer still has to travel back. The
    // pause gives it time, so that zero calls means it was held for a frame and not merely late.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(outcome.calls, 0);

    ASSERT_TRUE(AllAnswered());
    // More frames after the answer, to catch one that is delivered twice.
    for (int i = 0; i < 5; ++i) world.Step(0.01f);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_TRUE(outcome.response->Succeeded());
    EXPECT_EQ(outcome.response->status, 200);
    EXPECT_EQ(outcome.response->body, "status 200");
    EXPECT_EQ(outcome.response->error, "");

    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].body, R"({"data":"hello"})");
    EXPECT_EQ(received[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(received[0].Header("GameID"), "game-7");
    // curl can add "Expect: 100-continue" to a post by itself and hold the body back until the
    // server agrees; no such header may arrive.
    EXPECT_EQ(received[0].Header("Expect"), "");
}

TEST_F(CurlHttpClientTest, AnyStatusIsAnAnswerAndRedirectsAreNotFollowed) {
    Outcome& unavailable = Post(server.Url("/status/503"));
    Outcome& missing = Post(server.Url("/status/404"));
    Outcome& moved = Post(server.Url("/redirect"));
    ASSERT_TRUE(AllAnswered());

    EXPECT_TRUE(unavailable.response->Answered());
    EXPECT_FALSE(unavailable.response->Succeeded());
    EXPECT_EQ(unavailable.response->status, 503);
    EXPECT_EQ(unavailable.response->body, "status 503");
    EXPECT_EQ(missing.response->status, 404);
    EXPECT_EQ(moved.response->status, 302);
    EXPECT_FALSE(moved.response->Succeeded());
    // One request for each post: a redirect that was followed would have made a fourth.
    EXPECT_EQ(server.Received().size(), 3u);
}

TEST_F(CurlHttpClientTest, AttemptsWithoutAnAnswerSayWhy) {
    // Set before the first post, which builds the client. The server sends nothing on /hold until
    // released, so this timeout is what ends the request.
    options.totalTimeoutSeconds = 0.3;
    Outcome& late = Post(server.Url("/hold"));
    Outcome& closed =
        Post("http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/v2/event");
    ASSERT_TRUE(AllAnswered());

    EXPECT_EQ(late.response->failure, HttpFailure::TimedOut);
    // Status 0 marks that no HTTP answer came, whereas a 503 counts as answered.
    EXPECT_EQ(late.response->status, 0);
    EXPECT_FALSE(late.response->error.empty());
    EXPECT_EQ(closed.response->failure, HttpFailure::Refused);
    EXPECT_FALSE(closed.response->Succeeded());
    EXPECT_FALSE(closed.response->error.empty());
}

TEST_F(CurlHttpClientTest, RequestsThatCannotBeSentAsGivenFailWithoutReachingTheServer) {
    struct Case {
        std::string url;
        HttpHeader header;
    };
    // A line break in a value would start a second header, and a name may be neither empty nor
    // contain a space. The ftp and file addresses are well formed but not HTTP, and the last text
    // is no address at all.
    const Case cases[] = {
        {server.Url("/status/200"), {"Authorization", "token\r\nInjected: yes"}},
        {server.Url("/status/200"), {"Game ID", "7"}},
        {server.Url("/status/200"), {"", "7"}},
        {"ftp://127.0.0.1:" + std::to_string(server.Port()) + "/status/200", {"GameID", "7"}},
        {"file:///etc/passwd", {"GameID", "7"}},
        {"not a url", {"GameID", "7"}},
    };
    for (const Case& c : cases) Post(c.url, {c.header});
    ASSERT_TRUE(AllAnswered());
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        // Outcomes are kept in the order of posting, so index i matches cases[i] whatever order
        // the answers came in.
        EXPECT_EQ(outcomes[i]->response->failure, HttpFailure::Invalid) << cases[i].url;
        EXPECT_FALSE(outcomes[i]->response->error.empty());
    }
    EXPECT_TRUE(server.Received().empty());
}

TEST_F(CurlHttpClientTest, PostsBeyondTheTransfersAtOnceWaitTheirTurn) {
    // With five posts and two transfers at once, three must wait inside the client without
    // reaching the server.
    options.transfersAtOnce = 2;
    for (int i = 0; i < 5; ++i) Post(server.Url("/hold"));
    ASSERT_TRUE(server.WaitUntilHolding(2));
    // Time for a third transfer to arrive if the client wrongly started one.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(server.Received().size(), 2u);
    server.Release();
    ASSERT_TRUE(AllAnswered());
    for (auto& outcome : outcomes) EXPECT_EQ(outcome->response->body, "held");
    // Checked after everything has run, so it also covers the moment when finished transfers make
    // room for the waiting ones.
    EXPECT_EQ(server.MostHeldAtOnce(), 2);
    EXPECT_EQ(server.Received().size(), 5u);
}

TEST_F(CurlHttpClientTest, ShutdownReportsWhatIsLeftBeforeItReturns) {
    // One transfer at a time leaves the second post waiting in the client, so the shutdown meets
    // one request in flight and one never started.
    options.transfersAtOnce = 1;
    Outcome& inFlight = Post(server.Url("/hold"));
    Outcome& waiting = Post(server.Url("/status/200"));
    ASSERT_TRUE(server.WaitUntilHolding(1));

    Client().Shutdown();
    // No frame has been stepped since the posts, so Shutdown itself made these callbacks before it
    // returned.
    EXPECT_EQ(inFlight.calls, 1);
    EXPECT_EQ(inFlight.response->failure, HttpFailure::ShutDown);
    EXPECT_EQ(waiting.calls, 1);
    EXPECT_EQ(waiting.response->failure, HttpFailure::ShutDown);
    EXPECT_TRUE(capture->Contains("2 requests had no answer in time"));

    // Later posts fail in a frame; a second shutdown changes nothing.
    Outcome& late = Post(server.Url("/status/200"));
    Client().Shutdown();
    // A post made after the shutdown is not reported by calling Shutdown again; like any other
    // answer it waits for a frame.
    EXPECT_EQ(late.calls, 0);
    ASSERT_TRUE(AllAnswered());
    EXPECT_EQ(late.response->failure, HttpFailure::ShutDown);
    for (int i = 0; i < 5; ++i) world.Step(0.01f);
    EXPECT_EQ(inFlight.calls, 1);
    // Only the held request ever reached the server; neither the waiting post nor the late one was
    // sent.
    EXPECT_EQ(server.Received().size(), 1u);
}

// What comes back within the wait is answered; a host that learns nothing
// will answer sets no wait, and the answer a moment later is not waited for.
TEST_F(CurlHttpClientTest, ShutdownWaitsForTransfersThatFinishInItsWait) {
    struct Case {
        const char* name;
        std::optional<double> setWait;
        bool answered;
    };
    const Case cases[] = {{"the options' wait", std::nullopt, true}, {"no wait", 0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer holding;
        options.shutdownWaitSeconds = 5;
        // Drops the client of the previous round, so that the next post builds one with the
        // five-second wait.
        client.reset();
        Outcome& inFlight = Post(holding.Url("/hold"));
        ASSERT_TRUE(holding.WaitUntilHolding(1));
        if (c.setWait) Client().SetShutdownWait(*c.setWait);
        // Shutdown blocks this thread, so another one has to release the answer. At 300 ms it
        // falls well inside the five-second wait and well after a wait of zero.
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holding.Release();
        });
        Client().Shutdown();
        // Joined before the round ends, because the thread uses a server that lives only for this
        // round.
        releaser.join();
        EXPECT_EQ(inFlight.calls, 1);
        EXPECT_EQ(inFlight.response->Succeeded(), c.answered);
        EXPECT_EQ(inFlight.response->failure,
                  c.answered ? HttpFailure::None : HttpFailure::ShutDown);
    }
    // A wait of zero is a valid setting and must not be logged as an unusable one.
    EXPECT_FALSE(capture->Contains("not a usable duration"));
}

// A world torn down without quitting: its objects are gone, so nothing may be
// called back, neither what is in flight nor what has come back unread.
TEST_F(CurlHttpClientTest, AWorldThatDiesStopsTheThreadWithoutCallingBack) {
    // Shared with the callbacks, so the count outlives the world and a late call would still be
    // seen here.
    auto calls = std::make_shared<int>(0);
    {
        engine::Engine dying;
        dying.Logs().SetConsoleLevel(spdlog::level::off);
        auto http =
            std::make_shared<CurlHttpClient>(dying.MainThread(), dying.Log("platform"), options);
        dying.Services().Provide<HttpClient>(http);
        auto count = [calls](const HttpResponse&) { ++*calls; };
        // The two posts leave the client in both states at once: one answer already back but not
        // handed over, and one request still held by the server.
        http->Post({server.Url("/status/200"), {}, "{}"}, count);
        http->Post({server.Url("/hold"), {}, "{}"}, count);
        ASSERT_TRUE(server.WaitUntilHolding(1));
        // The first answer is back by now, waiting in the queue for a frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(*calls, 0);
}

// Stopped while its world goes on, the client still answers each later post once.
TEST_F(CurlHttpClientTest, APostAfterStopFailsOnceInAFrame) {
    // Client() builds the client here and it is stopped before any post, so the failure below
    // cannot come from an earlier request.
    Client().Stop();
    Outcome& late = Post(server.Url("/status/200"));
    EXPECT_EQ(late.calls, 0);
    ASSERT_TRUE(AllAnswered());
    for (int i = 0; i < 3; ++i) world.Step(0.01f);
    EXPECT_EQ(late.calls, 1);
    EXPECT_EQ(late.response->failure, HttpFailure::ShutDown);
    EXPECT_TRUE(late.onMainThread);
    // The late post was refused in the client itself and never sent.
    EXPECT_TRUE(server.Received().empty());
}

}  // namespace
}  // namespace platform
