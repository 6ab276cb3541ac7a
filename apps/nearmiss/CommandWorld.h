#pragma once

#include "engine/Engine.h"
#include "platform/desktop/HostPlatform.h"

#include <filesystem>

namespace cli {

// The game's content folder (build list, scenes, settings, declarations, resources).
std::filesystem::path ContentDir();

// A world for one command: the game's behaviours registered, the device
// services in memory as on a fresh install, warnings and errors on stderr.
struct CommandWorld {
    CommandWorld();

    engine::Engine world;
    platform::HostPlatform host;
};

}  // namespace cli
