#include "game/state/BuildSettings.h"

#include "engine/ParseJson.h"
#include "engine/Quote.h"

namespace game {

BuildSettings BuildSettings::Load(const std::filesystem::path& file, spdlog::logger& log) {
    BuildSettings settings;
    engine::ParsedJson parsed = engine::ParseJsonFile(file);
    if (!parsed.document) {
        log.error("build settings not loaded: {}; every setting is empty", parsed.error);
        return settings;
    }
    const std::string where = engine::Quote(file.string());
    if (!parsed.document->is_object()) {
        log.error("build settings {} is not a JSON object; every setting is empty", where);
        return settings;
    }
    const nlohmann::json& document = *parsed.document;
    auto text = [&](const char* name, std::string& out) {
        auto found = document.find(name);
        if (found != document.end() && found->is_string())
            out = found->get<std::string>();
        else
            log.error("build settings {}: \"{}\" is missing or not a text", where, name);
    };
    text("pushAppId", settings.pushAppId);
    text("analyticsBaseUrl", settings.analyticsBaseUrl);
    return settings;
}

}  // namespace game
