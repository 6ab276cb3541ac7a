#pragma once

#include "engine/Engine.h"
#include "platform/desktop/HostPlatform.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace cli {

// The game's content folder (build list, scenes, settings, declarations, resources).
std::filesystem::path ContentDir();

// A world for one command: the game's and the sim's behaviours registered,
// the device services over the data folder or in memory as on a fresh
// install, warnings and errors on stderr.
struct CommandWorld {
    // Makes the world's HTTP client in place of the host's libcurl one, which
    // would have had these options.
    using HttpClientMaker = std::function<std::shared_ptr<platform::HttpClient>(
        engine::Engine&, const platform::CurlHttpClientOptions&)>;

    // No data folder: the services keep everything in memory. The ad
    // network and the store draw from the world's seed; no store settings:
    // the game's catalogue (content/products.json).
    explicit CommandWorld(std::filesystem::path dataFolder = {}, engine::EngineOptions options = {},
                          platform::SimulatedAdSettings ads = {},
                          std::optional<platform::SimulatedStoreSettings> store = std::nullopt,
                          platform::SimulatedPushSettings push = {},
                          const HttpClientMaker& http = {});

    engine::Engine world;
    platform::HostPlatform host;
};

}  // namespace cli
