#pragma once

#include <spdlog/logger.h>

#include <filesystem>
#include <string>

namespace game {

// Values fixed when the application is built (content/settings.json).
struct BuildSettings {
    std::string pushAppId;
    // The analytics service's base address; endpoint paths are appended to it.
    std::string analyticsBaseUrl;

    // Missing or malformed members are logged and stay empty.
    static BuildSettings Load(const std::filesystem::path& file, spdlog::logger& log);
};

}  // namespace game
