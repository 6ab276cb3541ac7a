#pragma once

#include "engine/Engine.h"
#include "platform/desktop/HostPlatform.h"

#include <filesystem>

namespace cli {

// The game's content folder (build list, scenes, settings, declarations, resources).
std::filesystem::path ContentDir();

// A world for one command: the game's and the sim's behaviours registered,
// the device services over the data folder or in memory as on a fresh
// install, warnings and errors on stderr.
struct CommandWorld {
    // No data folder: the services keep everything in memory. The ad
    // network draws from the world's seed.
    explicit CommandWorld(std::filesystem::path dataFolder = {}, engine::EngineOptions options = {},
                          platform::SimulatedAdSettings ads = {});

    engine::Engine world;
    platform::HostPlatform host;
};

}  // namespace cli
