#pragma once

#include "CoreWorld.h"

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "engine/resources/Resources.h"
#include "game/GameComponents.h"
#include "game/state/BuildSettings.h"
#include "platform/desktop/HostPlatform.h"
#include "support/LocalHttpServer.h"
#include "support/StepUntil.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// One run of the game: a world with the desktop host over `folder` and a
// core sending to `baseUrl`, its first frame stepped.
struct DiskWorld {
    engine::Engine world;
    std::shared_ptr<engine::LogCapture> log = world.Logs().Capture();
    platform::HostPlatform host;
    VelmoraSDK::VelmoraCore* core = nullptr;

    DiskWorld(const std::filesystem::path& folder, const std::string& baseUrl, bool ready) {
        world.Logs().SetConsoleLevel(spdlog::level::off);
        platform::HostOptions options;
        options.dataFolder = folder;
        options.variableDeclarations = NEARMISS_SOURCE_DIR "/content/variables.json";
        host = platform::HostPlatform::Install(world, options);
        auto settings = std::make_shared<game::BuildSettings>();
        settings->analyticsBaseUrl = baseUrl;
        world.Services().Provide<game::BuildSettings>(settings);
        game::RegisterGameComponents(world);
        engine::Resources::Of(world).SetFolder(NEARMISS_SOURCE_DIR "/content/resources");
        world.Time().SetWallClock(CoreWorld::kNow);
        core = &world.CreateObject("Velmora").AddComponent<VelmoraSDK::VelmoraCore>();
        core->sdkIsReady = ready;
        core->BeginSession();
        world.Step(1.0f / 60);
    }
    bool Until(const std::function<bool()>& done) { return StepUntil(world, done); }
};

// Runs of the game over one data folder, sending to a local service that
// accepts everything unless told otherwise.
struct DiskCore {
    TempDir dir;
    LocalHttpServer server;
    std::unique_ptr<DiskWorld> run;

    DiskCore() {
        for (auto endpoint : {"/v2/event", "/v2/session", "/v2/monitoring"})
            server.SetAnswer(endpoint, 200, "{}");
    }
    // A new run; the last one ends first, as a killed process would, without a
    // quit. It sends to the local service unless given another address.
    DiskWorld& Start(bool ready = true, const std::string& baseUrl = {}) {
        run.reset();
        run = std::make_unique<DiskWorld>(dir / "data", baseUrl.empty() ? server.Url("") : baseUrl,
                                          ready);
        return *run;
    }
    std::string SavedText() { return ReadFile(dir / "data" / "VELMORA_DATA_QUEUE_"); }
    // The paths the service received, in order.
    std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (const auto& request : server.Received()) paths.push_back(request.path);
        return paths;
    }
};

}  // namespace testing_support
