/*
 * Finds the content folder and assembles an engine world around it for one command. The
 * constructor lowers the console log to warnings first, then installs the host platform, registers
 * the game's components, points the resources at the content folder and provides the build
 * settings.
 */
#include "apps/nearmiss/CommandWorld.h"

#include "engine/resources/Resources.h"
#include "game/GameComponents.h"
#include "game/state/BuildSettings.h"

#include <cstdlib>

namespace cli {

std::filesystem::path ContentDir() {
    // A moved tree can point the program at its content.
    if (const char* dir = std::getenv("NEARMISS_CONTENT_DIR")) return dir;
    // The path compiled in, a macro with the variable's name.
    return NEARMISS_CONTENT_DIR;
}

namespace {
platform::HostOptions FreshInstall() {
    platform::HostOptions options;
    options.variableDeclarations = ContentDir() / "variables.json";
    return options;
}
}  // namespace

CommandWorld::CommandWorld() {
    world.Logs().SetConsoleLevel(spdlog::level::warn);
    host = platform::HostPlatform::Install(world, FreshInstall());
    game::RegisterGameComponents(world.Registry());
    engine::Resources::Of(world).SetFolder(ContentDir() / "resources");
    world.Services().Provide(std::make_shared<game::BuildSettings>(
        game::BuildSettings::Load(ContentDir() / "settings.json", *world.Log("state"))));
}

}  // namespace cli
