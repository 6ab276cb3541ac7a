#include "game/state/BuildSettings.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace game {

BuildSettings BuildSettings::Load(const std::filesystem::path& file, spdlog::logger& log) {
    BuildSettings settings;
    std::ifstream in(file);
    if (!in) {
        log.error("build settings {} cannot be read; every setting is empty", file.string());
        return settings;
    }
    nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (!document.is_object()) {
        log.error("build settings {} is not a JSON object; every setting is empty", file.string());
        return settings;
    }
    auto text = [&](const char* name, std::string& out) {
        auto found = document.find(name);
        if (found != document.end() && found->is_string())
            out = found->get<std::string>();
        else
            log.error("build settings {}: \"{}\" is missing or not a text", file.string(), name);
    };
    text("pushAppId", settings.pushAppId);
    return settings;
}

}  // namespace game
