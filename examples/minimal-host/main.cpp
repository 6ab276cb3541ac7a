// The least a game's host does: the build's settings, the device services,
// the game's and the level script's components, and a player through LEVELS
// levels (default 3), one line each. Exits 0 when they were played.
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "engine/resources/Resources.h"
#include "game/GameComponents.h"
#include "game/level/LevelEvents.h"
#include "game/services/analytics/VelmoraSettings.h"
#include "game/state/BuildSettings.h"
#include "platform/desktop/HostPlatform.h"
#include "platform/simulated/SimulatedStoreSettings.h"
#include "sim/Autopilot.h"
#include "sim/PlayerProfile.h"
#include "sim/SimComponents.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    const std::filesystem::path content = NEARMISS_CONTENT_DIR;
    const int levels = argc > 1 ? std::atoi(argv[1]) : 3;
    engine::Engine world({.seed = 7, .rendering = false});
    world.Logs().SetConsoleLevel(spdlog::level::err);
    auto settings = std::make_shared<game::BuildSettings>(
        game::BuildSettings::Load(content / "settings.json", *world.Log("state")));
    settings->analyticsBaseUrl = "http://127.0.0.1:0";  // no service: the records wait in memory
    platform::HostOptions options;
    options.variableDeclarations = content / "variables.json";
    // What the simulated store sells: the game's no-ads product.
    platform::LoadedStoreSettings store =
        platform::LoadSimulatedStoreSettings(content / "products.json");
    if (!store.settings) return 1;
    options.store = *store.settings;
    platform::HostPlatform host = platform::HostPlatform::Install(world, options);
    // The game's analytics identity, which signs its records.
    world.Services().Provide(std::make_shared<VelmoraSDK::VelmoraSettings>(
        VelmoraSDK::VelmoraSettings{"my-game", "my-game-secret"}));
    game::RegisterGameComponents(world);
    sim::RegisterSimComponents(world.Registry());  // the level script the scenes name
    engine::Resources::Of(world).SetFolder(content / "resources");
    world.Services().Provide(std::move(settings));
    if (!world.Scenes().LoadBuildList(content / "build.json")) return 1;

    sim::LoadedProfile profile = sim::LoadPlayerProfile(content / "profiles.json", "perfect");
    if (!profile.profile) return 1;
    sim::Autopilot player(world, *profile.profile, 7);
    int played = 0;
    auto endings = game::LevelEvents::Of(world).ended.ConnectScoped([&](const auto& ending) {
        std::cout << "level " << ending.levelIndex << ": " << game::LevelOutcomeName(ending.outcome)
                  << "\n";
        ++played;
    });
    world.Scenes().LoadScene(0);
    while (played < levels && world.Time().UnscaledTime() < 120.0 * levels) {
        world.Step(1.0f / 60);
        player.AfterFrame();
    }
    world.Quit();
    return played == levels ? 0 : 1;
}
