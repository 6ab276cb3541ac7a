// A game's host: the desktop and simulated device services, its own
// preference store, the installed content, and a player through a few levels.
//   nearmiss_host DATA_FOLDER [LEVELS]
// Exits 0 when the levels were played and the progress is in the folder's
// preferences.txt; a second run continues from there.
#include "LinePreferenceStore.h"

#include "engine/ComponentRegistry.h"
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
#include "platform/SavedVariables.h"
#include "platform/desktop/HostPlatform.h"
#include "platform/simulated/SimulatedStoreSettings.h"
#include "sim/Autopilot.h"
#include "sim/PlayerProfile.h"
#include "sim/SimComponents.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace {
const std::filesystem::path kContent = NEARMISS_CONTENT_DIR;

// The host's store in place of the in-memory one Install made: the saved
// variables over it, persisted once a frame and when the player leaves.
void InstallPreferences(engine::Engine& world, platform::HostPlatform& host,
                        std::shared_ptr<LinePreferenceStore> prefs) {
    auto saved =
        std::make_shared<platform::SavedVariables>(prefs, *host.culture, world.Log("platform"));
    saved->DeferWrites();
    auto persist = [saved, prefs] {
        saved->Persist();
        if (!prefs->Save()) std::cerr << "nearmiss_host: the preferences cannot be written\n";
    };
    world.frameEnded.Connect(persist);
    world.focusChanged.Connect([persist](bool hasFocus) {
        if (!hasFocus) persist();
    });
    world.quitting.Connect(persist);
    saved->LoadDeclarations(kContent / "variables.json");
    world.Services().Provide<platform::PreferenceStore>(prefs);
    world.Services().Provide<platform::SavedVariables>(saved);
    host.prefs = std::move(prefs);
    host.saved = std::move(saved);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: nearmiss_host DATA_FOLDER [LEVELS]\n";
        return 2;
    }
    const std::filesystem::path data = argv[1];
    const int levels = argc > 2 ? std::atoi(argv[2]) : 3;
    std::filesystem::create_directories(data);

    engine::Engine world({.seed = 7, .rendering = false});
    // Offline, the warnings of posts that find no service are expected ones.
    world.Logs().SetConsoleLevel(spdlog::level::err);
    auto settings = std::make_shared<game::BuildSettings>(
        game::BuildSettings::Load(kContent / "settings.json", *world.Log("state")));
    // No analytics service here: a closed loopback port, the records wait.
    settings->analyticsBaseUrl = "http://127.0.0.1:0";

    platform::HostOptions options;
    options.variableDeclarations = kContent / "variables.json";
    platform::LoadedStoreSettings store =
        platform::LoadSimulatedStoreSettings(kContent / "products.json");
    if (store.settings) options.store = *store.settings;
    platform::HostPlatform host = platform::HostPlatform::Install(world, options);
    InstallPreferences(world, host,
                       std::make_shared<LinePreferenceStore>(data / "preferences.txt"));

    game::RegisterGameComponents(world);
    sim::RegisterSimComponents(world.Registry());
    engine::Resources::Of(world).SetFolder(kContent / "resources");
    world.Services().Provide(std::move(settings));
    // The game's analytics identity, which signs its records.
    world.Services().Provide(std::make_shared<VelmoraSDK::VelmoraSettings>(
        VelmoraSDK::VelmoraSettings{"my-game", "my-game-secret"}));
    if (!world.Scenes().LoadBuildList(kContent / "build.json")) {
        std::cerr << "nearmiss_host: the game's build list cannot be read\n";
        return 1;
    }

    sim::LoadedProfile profile = sim::LoadPlayerProfile(kContent / "profiles.json", "perfect");
    if (!profile.profile) {
        std::cerr << "nearmiss_host: " << profile.error << "\n";
        return 1;
    }
    sim::Autopilot player(world, *profile.profile, 7);
    int left = 0;
    auto endings =
        game::LevelEvents::Of(world).ended.ConnectScoped([&](const game::LevelEnding& ending) {
            std::cout << "level " << ending.levelIndex << ": "
                      << game::LevelOutcomeName(ending.outcome) << ", score " << ending.score
                      << "\n";
            ++left;
        });

    world.Scenes().LoadScene(0);
    constexpr float kStep = 1.0f / 60;
    while (left < levels && world.Time().UnscaledTime() < 120.0 * levels) {
        world.Step(kStep);
        player.AfterFrame();
    }
    world.SetApplicationFocus(false);
    world.Quit();

    if (left < levels) {
        std::cerr << "nearmiss_host: " << left << " of " << levels << " levels in "
                  << world.Time().UnscaledTime() << " s of game time\n";
        return 1;
    }
    LinePreferenceStore stored(data / "preferences.txt");
    if (!stored.HasKey("SavedVariables")) {
        std::cerr << "nearmiss_host: the progress is not in the preferences\n";
        return 1;
    }
    return 0;
}
