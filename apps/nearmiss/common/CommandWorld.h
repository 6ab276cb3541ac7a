#pragma once

#include "engine/Engine.h"
#include "platform/desktop/HostPlatform.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace cli {

// The game's content folder (build list, scenes, settings, declarations,
// resources): $NEARMISS_CONTENT_DIR when set, else the one installed with the
// program (../share/nearmiss/content from its own folder), else the tree's.
std::filesystem::path ContentDir();

// Makes the world's HTTP client in place of the host's libcurl one, which
// would have had these options.
using HttpClientMaker = std::function<std::shared_ptr<platform::HttpClient>(
    engine::Engine&, const platform::CurlHttpClientOptions&)>;

// What a command's world is made with.
struct WorldSetup {
    // None: the services keep everything in memory.
    std::filesystem::path dataFolder{};
    engine::EngineOptions engine{};
    // The ad network and the store draw from the world's seed.
    platform::SimulatedAdSettings ads{};
    // None: the game's catalogue (content/products.json).
    std::optional<platform::SimulatedStoreSettings> store{};
    platform::SimulatedPushSettings push{};
    // None: the host's own client.
    HttpClientMaker http{};
};

// A world for one command: the game's and the sim's behaviours registered,
// the device services over the data folder or in memory as on a fresh
// install, warnings and errors on stderr.
struct CommandWorld {
    explicit CommandWorld(WorldSetup setup = {});

    engine::Engine world;
    platform::HostPlatform host;
};

}  // namespace cli
