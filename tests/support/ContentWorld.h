#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/InputState.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "support/GameWorld.h"
#include "support/LocalHttpServer.h"

#include "game/level/UiHandler.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/state/BuildSettings.h"
#include "sim/SimComponents.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The game's own build list and content, with the level script registered as
// the program registers it. The analytics go to a local service that holds the
// start-up's open request, so the start-up scene waits as on a slow network.
struct ContentWorld : GameWorld {
    explicit ContentWorld(engine::EngineOptions options = {}) : GameWorld("en-US", options) {
        sim::RegisterSimComponents(world.Registry());
        *settings = game::BuildSettings::Load(NEARMISS_SOURCE_DIR "/content/settings.json",
                                              *world.Log("state"));
        settings->analyticsBaseUrl = service.Url("/hold");
        world.Scenes().LoadBuildList(NEARMISS_SOURCE_DIR "/content/build.json");
    }

    // What was logged as a warning or worse.
    std::vector<engine::LogLine> Warnings() const {
        std::vector<engine::LogLine> warnings;
        for (const engine::LogLine& line : log->Lines())
            if (line.level >= spdlog::level::warn) warnings.push_back(line);
        return warnings;
    }

    // The start-up scene until the analytics start-up is over (the core
    // stays), then a level.
    game::UiHandler& Level(int buildIndex) {
        Scene(buildIndex);
        return *game::UiHandler::Instance();
    }
    // The same for any scene after the start-up.
    void Scene(int buildIndex) {
        world.Scenes().LoadScene(0);
        world.Step(0.01f);
        for (int i = 0; i < 1000 && !VelmoraSDK::VelmoraCore::Instance()->sdkIsReady; ++i)
            world.Step(0.01f);
        queued = VelmoraSDK::VelmoraCore::Instance()->requestQueued.ConnectScoped(
            [this](const VelmoraSDK::VelmoraRequest& request) {
                // Ad revenue records carry no type.
                events.push_back(nlohmann::json::parse(request.data).value("type", ""));
            });
        world.Scenes().LoadScene(buildIndex);
        world.Step(0.01f);
    }
    game::UiHandler& FirstLevel() { return Level(2); }
    void Click(engine::Vector2 at) {
        world.Input().PressPointer(at);
        world.Step(0.01f);
        world.Input().ReleasePointer();
        world.Step(0.01f);
    }
    // The types of the analytics records queued since the core came, sent or not.
    std::vector<std::string> Events() const { return events; }

    LocalHttpServer service;
    std::vector<std::string> events;
    std::optional<engine::Connection> queued;
};

}  // namespace testing_support
