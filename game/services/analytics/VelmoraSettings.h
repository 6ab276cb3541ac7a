#pragma once

#include <spdlog/logger.h>

#include <optional>
#include <string>

namespace engine {
class Engine;
}

namespace VelmoraSDK {

// The game's identity with the analytics service, from the settings resource
// "VelmoraSettings": its `GameID`, and its `GameSecret` either as a text or,
// so that no key sits in the game's content, as the name of a secret
// ("GameSecretFile") that the platform's secret store keeps.
struct VelmoraSettings {
    std::string GameID;
    std::string GameSecret;

    // None when the resource is missing or unreadable (the resource loader
    // says why); a secret the store cannot give stays empty.
    static std::optional<VelmoraSettings> Load(engine::Engine& world, spdlog::logger& log);
};

}  // namespace VelmoraSDK
