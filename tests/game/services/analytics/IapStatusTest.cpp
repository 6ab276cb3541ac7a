/*
 * Checks the question whether a player is barred from purchases: what is sent, how each kind of
 * answer is read, and what the callback, the dialogs and the log then show. IapWorld puts a real
 * HTTP client with short timeouts into a core, and its Ask sends the question and steps the world
 * until the callback has run. The rule throughout is that a failure counts as barred: an
 * unreadable answer, an error status, a timeout or a refused connection gives true with a fixed
 * message and an error dialog.
 */
#include "CoreWorld.h"

#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/ServiceRegistry.h"
#include "game/services/analytics/Velmora.h"
#include "platform/HmacSha256.h"
#include "platform/desktop/CurlHttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/StepUntil.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::DialogKind;
using platform::ShownDialog;
using testing_support::CoreWorld;
using testing_support::LocalHttpServer;
using VelmoraSDK::Velmora;

constexpr const char* kFailed = "Something went wrong. Please try again.";
constexpr const char* kPath = "/v2/user/iap/status";

struct Answer {
    bool barred;
    std::string message;
};

// A core sending to `baseUrl`, its HTTP client giving up on a silent service
// within half a second.
struct IapWorld : CoreWorld {
    explicit IapWorld(std::string baseUrl) : CoreWorld(std::move(baseUrl)) {
        // Takes the place of the HTTP client the base world was built with. The short total
        // timeout is what lets the case of a silent service end soon.
        world.Services().Provide<platform::HttpClient>(std::make_shared<platform::CurlHttpClient>(
            world.MainThread(), world.Log("platform"),
            platform::CurlHttpClientOptions{.connectTimeoutSeconds = 0.5,
                                            .totalTimeoutSeconds = 0.5}));
    }

    // Asks and steps until the callback has been called `calls` times.
    std::vector<Answer> Ask(std::size_t calls = 1, int throwOnCall = 0) {
        std::vector<Answer> answers;
        Velmora::IsIapBanned([&answers, throwOnCall](bool barred, std::string_view message) {
            // The answer is noted before the throw, so a call that throws still counts. Calls are
            // numbered from 1, which makes the default of 0 mean that no call throws.
            answers.push_back({barred, std::string(message)});
            if (static_cast<int>(answers.size()) == throwOnCall) throw std::runtime_error("boom");
        });
        // The client hands its results to the main thread, so the callback comes only while the
        // world is being stepped.
        testing_support::StepUntil(world, [&] { return answers.size() >= calls; });
        return answers;
    }
    const std::vector<ShownDialog>& Dialogs() const { return host.dialogs->Shown(); }
};

struct IapCase {
    const char* name;
    int status;  // 0: the case's address does not answer
    const char* body;
    // Empty when no answer could be read; the core's flag is then not checked.
    std::optional<bool> stored;  // the core's isIapBanned afterwards, when an answer was read
    bool barred;
    const char* message;
    std::vector<ShownDialog> dialogs;
    // True for a bad status or a lost connection. A 200 with an unusable body also counts as
    // barred, but does not log this failure.
    bool failureLogged;
};

TEST(IapStatusTest, EveryAnswerEndsInOneCallbackCall) {
    LocalHttpServer server;
    const ShownDialog error{DialogKind::Alert, "Error", kFailed};
    const ShownDialog notice{DialogKind::Alert, "Notice", "Purchases are closed"};
    const std::optional<bool> unread;
    // clang-format off
    const IapCase cases[] = {
        {"allowed", 200, R"({"is_banned":false,"message":"","link":""})", false, false, "", {}, false},
        {"banned", 200, R"({"is_banned":true,"message":"Purchases are closed","link":"Notice"})",
         true, true, "Purchases are closed", {notice}, false},
        {"banned without texts", 200, R"({"is_banned":true})", true, true, "",
         {{DialogKind::Alert, "", ""}}, false},
        {"an unreadable body", 200, "<html>busy</html>", unread, true, kFailed, {error}, false},
        {"is_banned not a boolean", 200, R"({"is_banned":"no"})", unread, true, kFailed, {error},
         false},
        {"a refusal with a readable body", 500, R"({"is_banned":false})", unread, true, kFailed,
         {error}, true},
        {"a service that never answers", 0, "", unread, true, kFailed, {error}, true},
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const IapCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case gets its own path, such as /case2/v2/user/iap/status, so that answers set for
        // different cases cannot mix. A status of 0 selects /hold, where the server keeps the
        // request open until the client gives up.
        const std::string prefix = c.status ? "/case" + std::to_string(i) : "/hold";
        server.SetAnswer(prefix + kPath, c.status, c.body);
        IapWorld t(server.Url(prefix));
        // Starts the flag at the opposite of the expected value, so the check below passes only if
        // the answer was really stored: an expected false starts as true, an expected true as
        // false.
        t.core->isIapBanned = !c.stored.value_or(true);

        const auto answers = t.Ask();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].barred, c.barred);
        EXPECT_EQ(answers[0].message, c.message);
        EXPECT_EQ(t.Dialogs(), c.dialogs);
        EXPECT_EQ(t.log->Count("Iap Status Check failed"), c.failureLogged ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(t.core->isIapBanned, *c.stored);
        }
        t.Run(0.1);
        EXPECT_EQ(answers.size(), 1u);
    }
}

TEST(IapStatusTest, AClosedPortCountsAsBarred) {
    // Nothing listens on this port, so the connection itself fails, unlike the silent service
    // above, which accepts the request and then times out.
    IapWorld t("http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()));
    const auto answers = t.Ask();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].barred);
    EXPECT_EQ(answers[0].message, kFailed);
    EXPECT_EQ(t.Dialogs(), (std::vector<ShownDialog>{{DialogKind::Alert, "Error", kFailed}}));
    EXPECT_TRUE(t.log->Contains("Iap Status Check failed"));
}

TEST(IapStatusTest, TheQuestionIsASignedPurchaseStatusRecordSentAtOnce) {
    LocalHttpServer server;
    server.SetAnswer(kPath, 200, R"({"is_banned":false})");
    IapWorld t(server.Url(""));
    // Opens a session first, so that the envelope and the record have a session id to carry.
    t.core->BeginSession();
    t.Ask();
    // The question bypasses the queue, and so does not wait behind other records.
    EXPECT_TRUE(t.core->Queue().empty());
    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    const auto& request = received[0];
    EXPECT_EQ(request.path, kPath);
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    EXPECT_EQ(request.Header("GameID"), "nearmiss-development");
    // The signature covers the exact bytes of the body, so it is computed over the text received,
    // not over JSON that was parsed and written again.
    EXPECT_EQ(request.Header("Authorization"),
              platform::HmacSha256(testing_support::GameWorld::kGameSecret, request.body));
    const auto envelope = nlohmann::json::parse(request.body);
    EXPECT_EQ(envelope["current_session_id"], t.core->SessionStart());
    // The record travels as JSON text inside the JSON envelope and has to be parsed a second time.
    const auto record = nlohmann::ordered_json::parse(envelope["data"].get<std::string>());
    EXPECT_EQ(record.size(), 22u);
    EXPECT_EQ(record["session_id"], t.core->SessionStart());
}

TEST(IapStatusTest, ACallbackThatFailsIsAnsweredAsBarredAndTheFailureLogged) {
    LocalHttpServer server;
    server.SetAnswer(kPath, 200, R"({"is_banned":false})");
    IapWorld t(server.Url(""));
    // Waits for two calls and throws in the first. The first call gets the real answer, not
    // barred; its exception is caught and logged, and the callback is called again with barred and
    // the general message.
    const auto answers = t.Ask(2, 1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[0].barred);
    EXPECT_TRUE(answers[1].barred);
    EXPECT_EQ(answers[1].message, kFailed);
    EXPECT_TRUE(t.log->Contains("Iap Status Check failed with exception: boom"));
    EXPECT_EQ(t.Dialogs(), (std::vector<ShownDialog>{{DialogKind::Alert, "Error", kFailed}}));
}

TEST(IapStatusTest, WithoutACallbackNothingIsAsked) {
    LocalHttpServer server;
    IapWorld t(server.Url(""));
    Velmora::IsIapBanned(nullptr);
    EXPECT_TRUE(t.log->Contains("IsIapBanned callback cannot be null!"));
    t.Run(0.1);
    EXPECT_TRUE(server.Received().empty());
}

}  // namespace
