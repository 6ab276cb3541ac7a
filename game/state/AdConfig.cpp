/*
 * Holds a run's ad settings as key and value texts and hands them out as typed values. FromJson
 * builds an AdSettings, Init copies it into the world's AdConfig, and the getters search it at
 * call time, so they see the latest Init. The typed getters go through ValueOf, which treats an
 * entry without a value like a missing one; Get tells the two apart.
 */
#include "game/state/AdConfig.h"

#include "engine/Engine.h"
#include "engine/ServiceRegistry.h"
#include "game/state/SettingParse.h"
#include "game/state/TextSplit.h"

namespace VelmoraSDK {

namespace {
// A JSON null or number counts as absent; numbers are not turned into text.
std::optional<std::string> TextMember(const nlohmann::json& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}
}  // namespace

// A mistyped known member is dropped and does not land in otherMembers, so ToJson writes its
// default. An object in "parameters" is kept even without a text key, though Find will skip it.
AdSettings AdSettings::FromJson(const nlohmann::json& section) {
    AdSettings settings;
    if (!section.is_object()) return settings;
    for (const auto& [name, value] : section.items()) {
        if (name == "ad_callback_logs") {
            if (value.is_boolean()) settings.ad_callback_logs = value.get<bool>();
        } else if (name == "parameters") {
            if (!value.is_array()) continue;
            for (const auto& entry : value) {
                if (entry.is_object())
                    settings.parameters.push_back(
                        {TextMember(entry, "key"), TextMember(entry, "value")});
            }
        } else {
            settings.otherMembers[name] = value;
        }
    }
    return settings;
}

// An absent key or value is written as null, which FromJson reads back as absent.
nlohmann::json AdSettings::ToJson() const {
    nlohmann::json out = otherMembers;
    out["ad_callback_logs"] = ad_callback_logs;
    // Assigned up front so that having no parameters gives an empty array, not a missing member.
    out["parameters"] = nlohmann::json::array();
    for (const auto& p : parameters) {
        out["parameters"].push_back(
            {{"key", p.key ? nlohmann::json(*p.key) : nlohmann::json()},
             {"value", p.value ? nlohmann::json(*p.value) : nlohmann::json()}});
    }
    return out;
}

AdConfig& AdConfig::Of(engine::Engine& world) { return world.Services().GetOrCreate<AdConfig>(); }

AdConfig& AdConfig::GetInstance() { return Of(engine::Engine::Current()); }

// A full replacement, not a merge: entries of earlier settings are gone afterwards, and pointers
// obtained from Find no longer hold.
void AdConfig::Init(const std::optional<AdSettings>& settings) {
    if (settings) settings_ = *settings;
}

// With duplicate keys the first entry wins.
const AdConfigParameter* AdConfig::Find(std::string_view key) const {
    for (const auto& parameter : settings_.parameters) {
        if (parameter.key && *parameter.key == key) return &parameter;
    }
    return nullptr;
}

// The default stands in for a missing entry; one that exists without a value gives an empty text.
std::string AdConfig::Get(std::string_view key, std::string_view defaultValue) const {
    const AdConfigParameter* found = Find(key);
    if (!found) return std::string(defaultValue);
    return found->value.value_or(std::string());
}

std::optional<std::string> AdConfig::ValueOf(std::string_view key) const {
    const AdConfigParameter* found = Find(key);
    return found ? found->value : std::nullopt;
}

std::int32_t AdConfig::GetInt(std::string_view key, std::int32_t defaultValue,
                              const platform::Culture& culture) const {
    return ParsedOr(ValueOf(key), defaultValue,
                    [&](std::string_view text) { return ParseSettingInt(text, culture); });
}

std::int64_t AdConfig::GetLong(std::string_view key, std::int64_t defaultValue,
                               const platform::Culture& culture) const {
    return ParsedOr(ValueOf(key), defaultValue,
                    [&](std::string_view text) { return ParseSettingLong(text, culture); });
}

bool AdConfig::GetBool(std::string_view key, bool defaultValue) const {
    return ParsedOr(ValueOf(key), defaultValue, ParseSettingBool);
}

// A value of "a, b" gives "a" and " b", with the space kept.
std::vector<std::string> AdConfig::GetList(std::string_view key,
                                           const std::vector<std::string>& defaultValue) const {
    auto value = ValueOf(key);
    return value ? game::SplitKeepingEmpty(*value, ',') : defaultValue;
}

}  // namespace VelmoraSDK
