#include "game/state/RemoteConfig.h"

#include "engine/Engine.h"
#include "engine/ParseJson.h"
#include "engine/Quote.h"
#include "game/state/DeviceCulture.h"
#include "game/state/SettingParse.h"

namespace VelmoraSDK {

RemoteConfig& RemoteConfig::GetInstance() {
    return engine::Engine::Current().Services().GetOrCreate<RemoteConfig>();
}

void RemoteConfig::Init(std::string_view documentText) {
    auto log = engine::Engine::Current().Log("Velmora");
    auto fail = [&](const std::string& reason) {
        log->error("RemoteConfig Init failed: {}", reason);
    };
    if (documentText.empty()) return fail("the document is empty");
    engine::ParsedJson parsed = engine::ParseJson(documentText);
    if (!parsed.document) return fail("not a settings document: " + parsed.errorWithoutText);
    const nlohmann::json& document = *parsed.document;
    if (!document.is_object())
        return fail("not a settings document: the text is not a JSON object");

    auto tag = document.find("tag");
    if (tag != document.end() && !tag->is_string() && !tag->is_null())
        return fail("\"tag\" is not a text");
    userTag = "NO_TAG";
    if (tag != document.end() && tag->is_string()) {
        const auto& text = tag->get_ref<const std::string&>();
        if (text.size() <= kMaxUserTagBytes)
            userTag = text;
        else
            log->warn("RemoteConfig: the tag of {} bytes is longer than {}; it is ignored",
                      text.size(), kMaxUserTagBytes);
    }

    auto data = document.find("data");
    if (data == document.end() || data->is_null()) return fail("the document has no \"data\"");
    if (!data->is_object()) return fail("\"data\" is not an object");
    // A missing or null list is an empty one.
    static const nlohmann::json kEmpty = nlohmann::json::array();
    auto member = [&](const char* name) -> const nlohmann::json& {
        auto found = data->find(name);
        return found == data->end() || found->is_null() ? kEmpty : *found;
    };
    const nlohmann::json& keys = member("keys");
    const nlohmann::json& values = member("values");
    if (!keys.is_array()) return fail("\"data.keys\" is not a list");
    if (!values.is_array()) return fail("\"data.values\" is not a list");

    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i >= values.size()) {
            return fail("\"data.values\" has " + std::to_string(values.size()) + " entries for " +
                        std::to_string(keys.size()) + " keys");
        }
        if (!keys[i].is_string()) return fail("key " + std::to_string(i) + " is not a text");
        const auto& key = keys[i].get_ref<const std::string&>();
        if (values[i].is_string()) {
            variables[key] = values[i].get<std::string>();
        } else if (values[i].is_null()) {
            variables[key] = std::nullopt;
        } else {
            return fail("the value of " + engine::Quote(key) + " is not a text");
        }
    }
}

std::optional<std::string> RemoteConfig::Get(std::string_view key) const {
    auto found = variables.find(key);
    return found == variables.end() ? std::nullopt : found->second;
}

std::string RemoteConfig::Get(std::string_view key, std::string_view defaultValue) const {
    return Get(key).value_or(std::string(defaultValue));
}

std::int32_t RemoteConfig::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const auto& culture = game::DeviceCulture(engine::Engine::Current());
    return ParsedOr(Get(key), defaultValue,
                    [&](std::string_view text) { return ParseSettingInt(text, culture); });
}

std::int64_t RemoteConfig::GetLong(std::string_view key, std::int64_t defaultValue) const {
    const auto& culture = game::DeviceCulture(engine::Engine::Current());
    return ParsedOr(Get(key), defaultValue,
                    [&](std::string_view text) { return ParseSettingLong(text, culture); });
}

bool RemoteConfig::GetBool(std::string_view key, bool defaultValue) const {
    return ParsedOr(Get(key), defaultValue, ParseSettingBool);
}

float RemoteConfig::GetFloat(std::string_view key, float defaultValue) const {
    return ParsedOr(Get(key), defaultValue, ParseSettingFloat);
}

double RemoteConfig::GetDouble(std::string_view key, double defaultValue) const {
    return ParsedOr(Get(key), defaultValue, ParseSettingDouble);
}

}  // namespace VelmoraSDK
