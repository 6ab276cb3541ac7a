/*
 * Runs the serve command in this process, first with arguments and files it must refuse and then
 * as a live server that takes one signed request. For the live run a second thread plays the
 * client, because the command holds the test's own thread until a signal ends it. What was
 * accepted is then read back from the database on disk.
 */
#include "apps/CommandTestSupport.h"
#include "platform/HmacSha256.h"
#include "server/AnalyticsStore.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <thread>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing_support::RunNearmiss;

class ServeCommandTest : public ::testing::Test {
protected:
    // The data folder has its key from the start, so a refused case fails for the argument under
    // test and not for want of a secret. The requests below are signed with k3y, without the
    // newline.
    ServeCommandTest() { testing_support::WriteFile(dir_ / "velmora-development.key", "k3y\n"); }

    std::vector<std::string> Serve(std::vector<std::string> more) const {
        std::vector<std::string> args = {"serve", "--data", dir_.Path().string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    testing_support::TempDir dir_;
};

TEST_F(ServeCommandTest, BadArgumentsAndFilesEndWithStatusTwo) {
    testing_support::WriteFile(dir_ / "broken.json", "{\"hash\":");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each message is a part of the error that points to its cause, such as the option or the file
    // name. The --db case names a folder that doesn't exist.
    const std::vector<Case> cases = {
        {{"--port", "70000"}, "--port"},
        {{"--port", "many"}, "--port"},
        {{"--faults", "500=2"}, "--faults: fault \"500=2\""},
        {{"--game-secret-file", (dir_ / "none.key").string()}, "cannot read the game secret"},
        {{"--open-answer", (dir_ / "none.json").string()}, "none.json"},
        {{"--iap-answer", (dir_ / "broken.json").string()}, "broken.json"},
        {{"--db", (dir_ / "no" / "such" / "a.db").string()}, "cannot open the analytics database"},
        {{"--bind", "not-an-address"}, "cannot listen on not-an-address"},
    };
    for (const Case& c : cases) {
        auto run = RunNearmiss(Serve(c.args));
        EXPECT_EQ(run.status, 2) << c.args[0];
        EXPECT_THAT(run.err, StartsWith("nearmiss: ")) << c.args[0];
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.args[0];
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(ServeCommandTest, AMissingSecretIsNotMadeHere) {
    // A folder of its own, since the fixture's already holds a key.
    testing_support::TempDir empty;
    auto run = RunNearmiss({"serve", "--data", empty.Path().string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("nearmiss play makes it"));
    EXPECT_FALSE(std::filesystem::exists(empty / "velmora-development.key"));
}

TEST_F(ServeCommandTest, ServesUntilInterruptedAndKeepsWhatItAccepted) {
    // The port is settled before either side starts, so the client knows where to call without
    // waiting for the command's output.
    const int port = testing_support::ClosedPort();
    std::thread player([port] {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(std::chrono::milliseconds(200));
        const std::string body = R"({"data":"{\"type\":\"Level_start\"}","current_session_id":1})";
        // Signed over the very string that is posted; a change to the body after this would break
        // the signature.
        const httplib::Headers headers = {{"Authorization", platform::HmacSha256("k3y", body)},
                                          {"GameID", "nearmiss-development"}};
        // The client may start before the server listens, so a failed try is repeated after a
        // short pause, up to 200 times. It stops at the first 200 answer, which is why one stored
        // row is expected.
        for (int i = 0; i < 200; ++i) {
            auto answer = client.Post("/v2/event", headers, body, "application/json");
            if (answer && answer->status == 200) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // Raised even when no try succeeded, as the command would otherwise go on serving and the
        // test would never reach the join.
        std::raise(SIGTERM);
    });
    auto run = RunNearmiss(Serve({"--port", std::to_string(port)}));
    player.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "listening on http://127.0.0.1:" + std::to_string(port) + "\n");

    std::string error;
    auto store = server::AnalyticsStore::Open(dir_ / "analytics.db", error);
    ASSERT_TRUE(store) << error;
    // Asserted before the row is indexed. The type checked next comes from the record inside the
    // data string, not from the outer body.
    ASSERT_EQ(store->Requests().size(), 1u);
    EXPECT_EQ(store->Requests()[0].request.type, "Level_start");
}

}  // namespace
