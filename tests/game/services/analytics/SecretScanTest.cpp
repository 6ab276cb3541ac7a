/*
 * Runs the analytics part with a freshly generated signing secret, then searches everything the
 * run produced for that secret. The run signs and posts several kinds of records, some answered
 * and some failing, so that both the success and the error paths write their logs. Paths, bodies,
 * headers, queued requests and log lines are gathered in one list, and the files of the folder are
 * read afterwards. Only the key file itself may hold the secret. The search comes after Quit, so
 * that what the shutdown writes is included.
 */
#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/ServiceRegistry.h"
#include "engine/resources/Resources.h"
#include "game/GameComponents.h"
#include "game/services/analytics/Velmora.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/services/analytics/records/VelmoraData.h"
#include "game/state/BuildSettings.h"
#include "platform/HmacSha256.h"
#include "platform/desktop/HostPlatform.h"
#include "support/LocalHttpServer.h"
#include "support/StepUntil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using VelmoraSDK::Params;
using VelmoraSDK::Velmora;
using VelmoraSDK::VelmoraCore;

// A run of the analytics part on a fresh data folder, as the program makes
// one: the development secret is generated there and used to sign.
TEST(SecretScanTest, TheGameSecretAppearsNowhereARunWrites) {
    testing_support::TempDir dir;
    testing_support::LocalHttpServer server;
    server.SetAnswer("/v2/user/iap/status", 200, R"({"is_banned":false})");
    std::vector<std::string> written;  // every text the run produced, but its files
    {
        engine::Engine world;
        world.Logs().SetConsoleLevel(spdlog::level::off);
        auto log = world.Logs().Capture();
        platform::HostOptions options;
        options.dataFolder = dir / "data";
        options.variableDeclarations = NEARMISS_SOURCE_DIR "/content/variables.json";
        auto host = platform::HostPlatform::Install(world, options);
        auto settings = std::make_shared<game::BuildSettings>();
        // The address and the services must be in place before the scene is built, because
        // building it creates the core.
        settings->analyticsBaseUrl = server.Url("");
        world.Services().Provide<game::BuildSettings>(settings);
        game::RegisterGameComponents(world);
        engine::Resources::Of(world).SetFolder(NEARMISS_SOURCE_DIR "/content/resources");
        engine::BuildScene(
            world,
            nlohmann::json::parse(
                R"({"objects":[{"name":"Velmora","components":[{"type":"VelmoraCore"}]}]})"),
            "Startup");
        VelmoraCore& core = *VelmoraCore::Instance();

        const std::string secret =
            testing_support::ReadFile(dir / "data" / "velmora-development.key");
        // These checks give the search its meaning. An empty secret would be found in any text,
        // and one that differed from the stored key would show nothing about the key the run
        // really used.
        ASSERT_FALSE(secret.empty());
        ASSERT_NE(std::string_view(secret).find(core.GameSecret), std::string_view::npos);
        ASSERT_GE(core.GameSecret.size(), 32u);
        // A copy, so that the text to search for does not depend on the core once the world has
        // quit.
        const std::string gameSecret = core.GameSecret;

        core.BeginSession();
        // Makes records of different kinds, with text, whole and fractional parameters, so that
        // more than one way of building a record is covered.
        Velmora::LevelStarted(1, Params::New().Set("car", "red").Set("laps", 3).Set("t", 1.5));
        Velmora::Event("shop_open", 1);
        Velmora::IronsourceAdRevenueEvent(R"({"revenue":0.01})");
        bool answered = false;
        Velmora::IsIapBanned([&](bool, std::string_view) { answered = true; });
        const std::string closed =
            "http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/v2/event";
        for (const auto& request : core.Queue()) {
            const auto body = VelmoraSDK::SignEnvelope(request.data, core.SessionStart(),
                                                       core.GameSecret, core.Logger());
            // Each queued record is posted twice: once to an address that answers 200, once to a
            // closed port. The second goes through the failure path, which logs and queues the
            // request again.
            core.Native()->VelmoraPost(server.Url("/status/200"), body.body, core.GameID,
                                       body.authorization, 1, 0);
            core.Native()->VelmoraPost(closed, body.body, core.GameID, body.authorization, 1, 0);
        }
        const std::size_t posts = core.Queue().size();
        ASSERT_TRUE(testing_support::StepUntil(world, [&] {
            // With n records queued, the server sees n posts plus the purchase question, and the n
            // posts to the closed port end in the failed queue.
            return answered && server.Received().size() == posts + 1 &&
                   core.FailedQueue().size() == posts;
        }));
        for (const auto& received : server.Received()) {
            // Shows that the secret was in use: the signature is derived from it, yet the header
            // must not contain the secret itself.
            EXPECT_EQ(received.Header("Authorization"),
                      platform::HmacSha256(core.GameSecret, received.body));
            written.push_back(received.path);
            written.push_back(received.body);
            for (const auto& [name, value] : received.headers) written.push_back(name + value);
        }
        for (const auto& request : core.Queue()) written.push_back(request.url + request.data);
        for (const auto& request : core.FailedQueue())
            written.push_back(request.url + request.data);
        world.Quit();
        for (const auto& line : log->Lines()) written.push_back(line.text);

        for (const std::string& text : written)
            EXPECT_EQ(text.find(gameSecret), std::string::npos) << text;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
            // The key file is where the secret belongs, so it is the one regular file left out.
            if (!entry.is_regular_file() || entry.path().filename() == "velmora-development.key")
                continue;
            EXPECT_EQ(testing_support::ReadFile(entry.path()).find(gameSecret), std::string::npos)
                << entry.path();
        }
    }
}

}  // namespace
