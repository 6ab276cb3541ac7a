#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "engine/resources/Resources.h"
#include "game/GameComponents.h"
#include "game/services/analytics/Velmora.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/state/BuildSettings.h"
#include "platform/HmacSha256.h"
#include "platform/desktop/HostPlatform.h"
#include "support/ReferenceService.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using VelmoraSDK::Params;
using VelmoraSDK::Velmora;
using VelmoraSDK::VelmoraCore;

constexpr const char* kGameId = "nearmiss-development";
constexpr const char* kSecret = "9e4b2c7a1f6d3e8b5a0c9f2e7d4b1a6c3f8e5d2b9a7c4e1f6b3d8a5c2e9f7b4d";

server::ServiceSettings Faulty(const char* faults) {
    std::string error;
    server::ServiceSettings settings;
    settings.secrets.emplace(kGameId, kSecret);
    settings.faults = server::ParseFaults(faults, error).value();
    return settings;
}

// The game as a desktop run makes it, over a fresh data folder that holds a
// known secret, its analytics core ready, posting to a reference service that
// fails a share of the posts on purpose. Every record the game queues is noted.
struct DeliveryWorld {
    testing_support::TempDir dir;
    testing_support::ReferenceService service;
    engine::Engine world;
    platform::HostPlatform host;
    VelmoraCore* core = nullptr;
    // Record text to the path it was queued to.
    std::map<std::string, std::string> made;
    engine::Connection queued;

    explicit DeliveryWorld(const char* faults) : service(Faulty(faults)) {
        world.Logs().SetConsoleLevel(spdlog::level::off);
        const auto data = dir / "data";
        std::filesystem::create_directories(data);
        testing_support::WriteFile(data / "velmora-development.key", kSecret);
        std::filesystem::permissions(
            data / "velmora-development.key",
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        platform::HostOptions options;
        options.dataFolder = data;
        options.variableDeclarations = NEARMISS_SOURCE_DIR "/content/variables.json";
        host = platform::HostPlatform::Install(world, options);
        auto settings = std::make_shared<game::BuildSettings>();
        settings->analyticsBaseUrl = service.BaseUrl();
        world.Services().Provide<game::BuildSettings>(settings);
        game::RegisterGameComponents(world);
        engine::Resources::Of(world).SetFolder(NEARMISS_SOURCE_DIR "/content/resources");
        world.Time().SetWallClock(1'700'000'000'000);
        core = &world.CreateObject("Velmora").AddComponent<VelmoraCore>();
        core->sdkIsReady = true;
        core->BeginSession();
        const std::string base = service.BaseUrl();
        queued = core->requestQueued.ConnectScoped([this, base](const auto& request) {
            made.emplace(request.data, request.url.substr(base.size()));
        });
    }

    // The records the game made that the service holds none of.
    std::vector<std::string> Missing() {
        std::map<std::string, int> stored;
        for (const auto& row : service.Store().Requests()) ++stored[row.request.record];
        std::vector<std::string> missing;
        for (const auto& [record, path] : made)
            if (!stored.contains(record)) missing.push_back(record);
        return missing;
    }
};

// A few hundred records through faults: a post the service answers 500 or
// drops comes back as a failure and is retried once its back-off has passed
// on the world's clock, and a focus loss in the middle saves what waits and
// loads it again. In the end the service holds every record, each signed.
TEST(DeliveryEndToEndTest, EveryRecordArrivesSignedThroughInjectedFaultsAndAFocusLoss) {
    constexpr int kEvents = 300;
    // Fifty records a frame: on a machine that answers quickly the failures
    // outgrow the retry list and the rest wait in the outbox for room (which
    // the outbox's own tests show whatever the timing).
    constexpr int kPerFrame = 50;
    constexpr int kFocusLostAt = 150;
    constexpr int kBurstBeforeLeaving = 20;
    constexpr int kLeastFramesAway = 8;
    constexpr int kMostFramesAway = 400;
    // A frame passes a quarter of a second on the world's clock, so a back-off
    // of 32 s is 128 frames; the real pause only lets the posts come back.
    constexpr float kFrame = 0.25f;
    constexpr int kMostFrames = 6000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);

    DeliveryWorld d("500=0.5,drop=0.2,seed=7");
    int events = 0;
    // A mix of bags, one text beyond ASCII, and an ad revenue record now and then.
    auto makeEvent = [&events] {
        Velmora::Event(events % 3 == 0 ? "shop_open" : "car_select", events % 12 + 1,
                       Params::New()
                           .Set("car", events % 2 == 0 ? "red" : "naïve blue")
                           .Set("index", events)
                           .Set("speed", events * 0.5));
        if (events % 25 == 0)
            Velmora::IronsourceAdRevenueEvent(R"({"revenue":)" + std::to_string(events) + "}");
        ++events;
    };
    std::optional<int> awaySince;
    bool back = false;
    std::size_t failedWhileAway = 0;
    std::int64_t storedBefore = -1;
    bool delivered = false;
    for (int frame = 0; frame < kMostFrames && std::chrono::steady_clock::now() < deadline;
         ++frame) {
        if (events < kEvents) {
            for (int i = 0; i < kPerFrame && events < kEvents; ++i) makeEvent();
            if (events == kFocusLostAt) {
                // The player leaves after a burst, so that some of the posts the
                // forced pass hands over are sure to fail while away.
                for (int i = 0; i < kBurstBeforeLeaving; ++i) makeEvent();
                d.world.SetApplicationFocus(false);
                awaySince = frame;
            }
        }
        // Back once a failure has come in while away (the saved list was
        // emptied), so that the reload meets both.
        if (awaySince && !back && frame >= *awaySince + kLeastFramesAway &&
            (!d.core->FailedQueue().empty() || frame >= *awaySince + kMostFramesAway)) {
            failedWhileAway = d.core->FailedQueue().size();
            d.world.SetApplicationFocus(true);
            back = true;
        }
        d.world.Step(kFrame);
        if (events == kEvents && back) {
            // The rows are read again only once there are more of them.
            const std::int64_t stored = d.service.Store().Counts().accepted;
            if (stored != storedBefore && d.Missing().empty()) {
                delivered = true;
                break;
            }
            storedBefore = stored;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // The game quits as a run ends: what is still in flight finishes, and nothing more is sent.
    d.world.Quit();

    const std::vector<std::string> missing = d.Missing();
    EXPECT_TRUE(delivered) << missing.size() << " of " << d.made.size() << " records missing, "
                           << "first: " << (missing.empty() ? "" : missing.front());
    EXPECT_EQ(d.made.size(), std::size_t(kEvents + kEvents / 25 + 2));
    // The forced pass at the focus loss left posts in flight, and some failed while away.
    EXPECT_GT(failedWhileAway, 0u);
    // Both kinds of fault were met: answers of 500, and posts that got no answer.
    const auto faults = nlohmann::json::parse(d.service.Stats())["faults"];
    EXPECT_GT(faults["500"].get<int>(), 0);
    EXPECT_GT(faults["drop"].get<int>(), 0);
    std::map<std::string, int> paths;
    for (const auto& [record, path] : d.made) ++paths[path];
    EXPECT_EQ(paths["/v2/session"], 1);
    EXPECT_EQ(paths["/v2/monitoring"], 1);

    const auto rows = d.service.Store().Requests();
    std::map<std::string, int> seen;
    int duplicates = 0;
    for (const auto& row : rows) {
        const auto& request = row.request;
        EXPECT_EQ(request.authorization, platform::HmacSha256(kSecret, request.body))
            << request.body;
        auto made = d.made.find(request.record);
        ASSERT_NE(made, d.made.end()) << "a record the game did not make: " << request.record;
        EXPECT_EQ(request.endpoint, made->second) << request.record;
        EXPECT_EQ(row.duplicateOf, seen[request.record]++) << request.record;
        if (row.duplicateOf > 0) ++duplicates;
    }
    const server::StoreCounts counts = d.service.Store().Counts();
    EXPECT_EQ(counts.accepted, std::int64_t(rows.size()));
    EXPECT_EQ(counts.duplicates, duplicates);
    EXPECT_TRUE(counts.rejections.empty());
}

}  // namespace
