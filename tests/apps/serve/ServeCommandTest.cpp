/*
 * Runs `serve` on a temporary data folder and checks how it refuses to start, how it answers
 * requests, what it keeps after SIGTERM and who may own the folder. Tests of a running server go
 * through ServeWhile, which blocks in the command while a second thread acts as the client and
 * then raises the signal that ends it. Output, status and the database are therefore checked after
 * the server has stopped. Tests that expect a refusal call RunNearmiss directly, since the command
 * then returns by itself.
 */
#include "apps/CommandTestSupport.h"
#include "platform/DataFolder.h"
#include "platform/HmacSha256.h"
#include "server/AnalyticsStore.h"
#include "support/BlockingHttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing_support::RunNearmiss;

// GoogleTest builds a new fixture for each test, so no folder, key file or port carries over from
// one test to the next.
class ServeCommandTest : public ::testing::Test {
protected:
    // The secret is "k3y" without the line end: the event test signs with "k3y" and is accepted.
    ServeCommandTest() { testing_support::WriteFile(dir_ / "velmora-development.key", "k3y\n"); }

    std::vector<std::string> Serve(std::vector<std::string> more) const {
        std::vector<std::string> args = {"serve", "--data", dir_.Path().string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // Runs `serve` on `host` and a free port while `client` talks to it once
    // it answers, then interrupts it as SIGTERM would.
    testing_support::CommandRun ServeWhile(
        const std::string& host, std::vector<std::string> more,
        const std::function<void(testing_support::BlockingHttpClient&)>& client) {
        // Chosen before the start because the command line and the client both need it.
        const int port = testing_support::ClosedPort();
        more.insert(more.end(), {"--bind", host, "--port", std::to_string(port)});
        // The client needs its own thread, as RunNearmiss returns only when serve ends. Capturing
        // by reference holds because the thread is joined before this method returns.
        std::thread player([&] {
            testing_support::BlockingHttpClient http(host, port, std::chrono::milliseconds(200));
            // Waits through at most 200 pauses of 25 ms, 5 seconds plus the time of the requests.
            // An answer of any status ends the wait, even the 401 of a guarded /stats. `client` is
            // called even when the tries run out, so it must cope with a missing answer.
            for (int i = 0; i < 200 && !http.Get("/stats"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            client(http);
            // The signal goes to the test's own process, so serve must still be running to take
            // it: by default SIGTERM ends the process.
            std::raise(SIGTERM);
        });
        auto run = RunNearmiss(Serve(more));
        player.join();
        // Set only once the run is over; a `client` callback still sees 0.
        port_ = port;
        return run;
    }

    testing_support::TempDir dir_;
    int port_ = 0;
};

TEST_F(ServeCommandTest, BadArgumentsAndFilesEndWithStatusTwo) {
    testing_support::WriteFile(dir_ / "broken.json", "{\"hash\":");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each case pairs arguments with a piece of the message that must name the cause. 70000 is
    // above the highest port, 65535, and "many" is no number; the files named none.* and the
    // folder no/such do not exist, while broken.json is cut off in the middle.
    const std::vector<Case> cases = {
        {{"--port", "70000"}, "--port"},
        {{"--port", "many"}, "--port"},
        {{"--faults", "500=2"}, "--faults: fault \"500=2\""},
        {{"--game-secret-file", (dir_ / "none.key").string()}, "cannot read the game secret"},
        {{"--open-answer", (dir_ / "none.json").string()}, "none.json"},
        {{"--iap-answer", (dir_ / "broken.json").string()}, "broken.json"},
        {{"--db", (dir_ / "no" / "such" / "a.db").string()}, "cannot open the analytics database"},
        {{"--bind", "not-an-address"}, "cannot listen on not-an-address"},
        {{"--stats-token-file", (dir_ / "none.token").string()},
         "cannot read the statistics token"},
    };
    for (const Case& c : cases) {
        auto run = RunNearmiss(Serve(c.args));
        EXPECT_EQ(run.status, 2) << c.args[0];
        EXPECT_THAT(run.err, StartsWith("nearmiss: ")) << c.args[0];
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.args[0];
        // One line end means one line of error, with no usage text or second message after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(ServeCommandTest, AMissingSecretIsNotMadeHere) {
    testing_support::TempDir empty;
    auto run = RunNearmiss({"serve", "--data", empty.Path().string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("nearmiss play makes it"));
    EXPECT_FALSE(std::filesystem::exists(empty / "velmora-development.key"));
}

TEST_F(ServeCommandTest, ServesUntilInterruptedAndKeepsWhatItAccepted) {
    std::optional<int> status;
    auto run = ServeWhile("127.0.0.1", {}, [&](testing_support::BlockingHttpClient& client) {
        const std::string body = R"({"data":"{\"type\":\"Level_start\"}","current_session_id":1})";
        // The signature covers the exact bytes of the body, so the same string must be signed and
        // sent.
        auto answer = client.Post("/v2/event",
                                  {{"Authorization", platform::HmacSha256("k3y", body)},
                                   {"GameID", "nearmiss-development"}},
                                  body);
        // Without an answer the optional stays empty, which does not equal 200, so the check below
        // fails.
        if (answer) status = answer->status;
    });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(status, 200);
    EXPECT_EQ(run.out, "listening on http://127.0.0.1:" + std::to_string(port_) + "\n");

    std::string error;
    // Opened anew after serve has ended, so the event must have reached the file and not just the
    // server's memory.
    auto store = server::AnalyticsStore::Open(dir_ / "analytics.db", error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->Requests().size(), 1u);
    EXPECT_EQ(store->Requests()[0].request.type, "Level_start");
}

// A copy sent to two writers of one database would not be found as a
// duplicate: a database in the data folder is kept only by the folder's
// owner, a `play` there or a serve.
TEST_F(ServeCommandTest, ADatabaseInTheDataFolderIsKeptOnlyByTheFolderOwner) {
    auto quiet = std::make_shared<spdlog::logger>("test");
    {
        // Holds the folder until the end of this block, through both runs of serve inside it.
        platform::DataFolder play(dir_.Path(), quiet);
        ASSERT_TRUE(play.Writable());
        // A serve that starts after all is stopped as SIGTERM would.
        std::atomic<bool> ended = false;
        // Keeps a failing test from hanging: after 100 pauses of 50 ms, about 5 seconds, a serve
        // that was not refused is stopped. Setting `ended` before the join lets this thread leave
        // after at most one more pause.
        std::thread stop([&] {
            for (int i = 0; i < 100 && !ended; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!ended) std::raise(SIGTERM);
        });
        auto refused = RunNearmiss(Serve({}));
        ended = true;
        stop.join();
        EXPECT_EQ(refused.status, 2);
        EXPECT_THAT(refused.err, StartsWith("nearmiss: data folder \"" + dir_.Path().string() +
                                            "\" is in use by another process"));
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        // The refusal must come before the database is created.
        EXPECT_FALSE(std::filesystem::exists(dir_ / "analytics.db"));

        testing_support::TempDir elsewhere;
        auto run = ServeWhile("127.0.0.1", {"--db", (elsewhere / "analytics.db").string()},
                              [](testing_support::BlockingHttpClient&) {});
        EXPECT_EQ(run.status, 0) << "a database elsewhere is not the folder's: " << run.err;
    }
    bool owned = false;
    auto run = ServeWhile("127.0.0.1", {}, [&](testing_support::BlockingHttpClient&) {
        // The roles are now reversed: the first owner is gone, serve holds the folder, and a
        // DataFolder opened meanwhile must not be writable.
        owned = !platform::DataFolder(dir_.Path(), quiet).Writable();
    });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(owned) << "a play started while it serves runs in memory";
}

TEST_F(ServeCommandTest, AnIpv6AddressIsShownInBrackets) {
    // The address is passed to --bind bare; the brackets in the URL keep its colons apart from the
    // one before the port.
    auto run = ServeWhile("::1", {}, [](testing_support::BlockingHttpClient&) {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "listening on http://[::1]:" + std::to_string(port_) + "\n");
}

TEST_F(ServeCommandTest, TheStatsTokenFileGuardsTheStats) {
    testing_support::WriteFile(dir_ / "stats.token", "t0k\n");
    std::vector<int> statuses;
    auto run = ServeWhile("127.0.0.1", {"--stats-token-file", (dir_ / "stats.token").string()},
                          [&](testing_support::BlockingHttpClient& client) {
                              // Tries no token, one cut short and the whole one. "t0" matches the
                              // first two characters of "t0k", so comparing only a prefix would
                              // show up as a 200 in second place.
                              for (const char* token : {"", "Bearer t0", "Bearer t0k"}) {
                                  auto answer = client.Get("/stats", {{"Authorization", token}});
                                  // A request without an answer is recorded as 0, which keeps the
                                  // three positions in step.
                                  statuses.push_back(answer ? answer->status : 0);
                              }
                          });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(statuses, (std::vector<int>{401, 401, 200}));
    EXPECT_THAT(run.err, HasSubstr("GET /stats refused"));
    // The refusal is logged, but the right token must not appear in the log.
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("t0k")));
}

}  // namespace
