#pragma once

#include <spdlog/logger.h>

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace StudioQuillon {

// The push service's application ids, from a settings resource
// (content/resources/OneSignalSettings.json), fixed when the game is built.
struct OneSignalSettings {
    // Builds for China use their own push application.
    bool isChina = false;
    std::string globalId;
    std::string chinaId;

    const std::string& AppId() const { return isChina ? chinaId : globalId; }

    // None when the resource is missing or unreadable (the resource loader
    // says why); a member of the wrong type is logged and keeps its default.
    static std::optional<OneSignalSettings> Load(engine::Engine& world, std::string_view name,
                                                 spdlog::logger& log);
};

// Whether `text` is a push application id: 36 characters, hexadecimal
// digits in groups of 8, 4, 4, 4 and 12 joined by hyphens.
bool IsPushAppId(std::string_view text);

}  // namespace StudioQuillon
