/*
 * Assembles the world a command runs in. The constructor makes the engine, loads the build
 * settings, combines them with the caller's setup into host options, installs the platform, then
 * registers components and shares the settings as a service. Settings, catalogue, variable
 * declarations and resources are all looked up under the one content folder.
 */
#include "apps/nearmiss/common/CommandWorld.h"

#include "apps/nearmiss/common/Verbosity.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/ServiceRegistry.h"
#include "engine/resources/Resources.h"
#include "game/GameComponents.h"
#include "game/state/BuildSettings.h"
#include "sim/SimComponents.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

namespace cli {

std::filesystem::path ContentDir() {
    // A moved tree can point the program at its content.
    if (const char* dir = std::getenv("NEARMISS_CONTENT_DIR")) return dir;
    // An installed program finds the content installed beside it, wherever its prefix went.
    std::error_code error;
    // On Linux this link names the running executable. Where it cannot be read, error is set and
    // the built-in path below is used.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed =
            program.parent_path() / NEARMISS_INSTALLED_CONTENT_DIR;
        // With the program in /opt/bin and "../share/nearmiss/content" as the relative folder,
        // this returns /opt/share/nearmiss/content.
        if (std::filesystem::is_directory(installed, error)) return installed.lexically_normal();
    }
    return NEARMISS_CONTENT_DIR;
}

namespace {
// The game's catalogue; a store without one fails to start, and says so.
platform::SimulatedStoreSettings StoreSettings() {
    platform::LoadedStoreSettings loaded =
        platform::LoadSimulatedStoreSettings(ContentDir() / "products.json");
    // A catalogue that cannot be loaded costs a line on stderr, not the run: default settings are
    // returned.
    if (!loaded.settings) {
        std::cerr << "nearmiss: " << loaded.error << "; the store has no products\n";
        return {};
    }
    return *loaded.settings;
}

platform::HostOptions Host(const game::BuildSettings& settings, std::filesystem::path dataFolder,
                           platform::SimulatedAdSettings ads,
                           std::optional<platform::SimulatedStoreSettings> store,
                           platform::SimulatedPushSettings push, std::uint64_t seed) {
    platform::HostOptions options;
    options.push = std::move(push);
    options.ads = std::move(ads);
    options.adSeed = seed;
    // The catalogue file is read only when the caller gave no store, so a supplied one cannot
    // trigger its error message.
    options.store = store ? std::move(*store) : StoreSettings();
    options.dataFolder = std::move(dataFolder);
    options.variableDeclarations = ContentDir() / "variables.json";
    options.http.connectTimeoutSeconds = settings.analyticsConnectTimeoutSeconds;
    options.http.totalTimeoutSeconds = settings.analyticsTotalTimeoutSeconds;
    options.http.transfersAtOnce = settings.analyticsTransfersAtOnce;
    return options;
}
}  // namespace

// The engine options are passed without a move because their seed is read again below. The world
// is declared before the host, so it is built first and destroyed last.
CommandWorld::CommandWorld(WorldSetup setup) : world(setup.engine) {
    // Set before the settings load, so that anything logged by the load already follows the chosen
    // level.
    world.Logs().SetConsoleLevel(ConsoleLevel());
    auto settings = std::make_shared<game::BuildSettings>(
        game::BuildSettings::Load(ContentDir() / "settings.json", *world.Log("state")));
    platform::HostOptions hostOptions =
        Host(*settings, std::move(setup.dataFolder), std::move(setup.ads), std::move(setup.store),
             std::move(setup.push), setup.engine.seed);
    // A custom client maker needs the timeouts that Host has just filled in, and its client must
    // be in the options before Install reads them.
    if (setup.http) hostOptions.httpClient = setup.http(world, hostOptions.http);
    host = platform::HostPlatform::Install(world, hostOptions);
    game::RegisterGameComponents(world);
    sim::RegisterSimComponents(world.Registry());
    engine::Resources::Of(world).SetFolder(ContentDir() / "resources");
    // The move empties the local pointer, so this has to follow the last use of settings.
    world.Services().Provide(std::move(settings));
}

}  // namespace cli
