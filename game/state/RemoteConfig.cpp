/*
 * Merges a JSON settings document into a map of raw texts and answers typed reads from that map.
 * Init checks the outer shape first and only then walks the key and value lists side by side, so a
 * misshapen document leaves the map untouched while a bad pair ends the walk with the earlier
 * pairs stored. The typed getters fetch the text through the one-argument Get and hand it to
 * ParsedOr, so an absent key, a null value and an unreadable text give the caller's default. A
 * read made before the merge therefore sees defaults.
 */
#include "game/state/RemoteConfig.h"

#include "engine/Engine.h"
#include "engine/ParseJson.h"
#include "engine/ServiceRegistry.h"
#include "game/state/SettingParse.h"

#include <set>

namespace VelmoraSDK {

RemoteConfig& RemoteConfig::Of(engine::Engine& world) {
    return world.Services().GetOrCreate<RemoteConfig>();
}

RemoteConfig& RemoteConfig::GetInstance() { return Of(engine::Engine::Current()); }

RemoteMerge RemoteConfig::Init(std::string_view documentText) {
    using Stop = RemoteMerge::Stop;
    RemoteMerge merge;
    // Moves `merge` out, so a call must be returned at once; `merge` holds nothing dependable
    // afterwards.
    auto stop = [&](Stop why) {
        merge.stop = why;
        return std::move(merge);
    };
    if (documentText.empty()) return stop(Stop::Empty);
    engine::ParsedJson parsed = engine::ParseJson(documentText);
    if (!parsed.document) {
        merge.parseError = std::move(parsed.errorWithoutText);
        return stop(Stop::NotJson);
    }
    const nlohmann::json& document = *parsed.document;
    if (!document.is_object()) return stop(Stop::NotAnObject);

    auto tag = document.find("tag");
    if (tag != document.end() && !tag->is_string() && !tag->is_null())
        return stop(Stop::TagNotText);
    // Reset before the new tag is looked at, so a document with a missing, null or overlong tag
    // also drops the tag an earlier merge had set.
    userTag = "NO_TAG";
    if (tag != document.end() && tag->is_string()) {
        const auto& text = tag->get_ref<const std::string&>();
        if (text.size() <= kMaxUserTagBytes)
            userTag = text;
        else
            merge.refusedTagBytes = text.size();
    }

    auto data = document.find("data");
    if (data == document.end() || data->is_null()) return stop(Stop::NoData);
    if (!data->is_object()) return stop(Stop::DataNotObject);
    // A missing or null list is an empty one.
    static const nlohmann::json kEmpty = nlohmann::json::array();
    // Hands out a reference, not a copy: it points into the parsed document or at the static empty
    // list, and both outlive the loop.
    auto member = [&](const char* name) -> const nlohmann::json& {
        auto found = data->find(name);
        return found == data->end() || found->is_null() ? kEmpty : *found;
    };
    const nlohmann::json& keys = member("keys");
    const nlohmann::json& values = member("values");
    if (!keys.is_array()) return stop(Stop::KeysNotList);
    if (!values.is_array()) return stop(Stop::ValuesNotList);
    merge.keyCount = keys.size();
    merge.valueCount = values.size();

    // Where a pair stops the merge: its index and, when it is a text, its key.
    auto stopAt = [&](Stop why, std::size_t i) {
        merge.at = i;
        if (keys[i].is_string()) merge.atKey = keys[i].get<std::string>();
        return stop(why);
    };
    // The views point at key texts inside the parsed document, which must stay alive and unchanged
    // while this set is used.
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Three keys with two values stop here at index 2, with two pairs stored. Surplus values
        // do not stop the merge.
        if (i >= values.size()) return stopAt(Stop::NoValue, i);
        if (!keys[i].is_string()) return stopAt(Stop::KeyNotText, i);
        std::optional<std::string> value;
        if (values[i].is_string())
            value = values[i].get<std::string>();
        else if (!values[i].is_null())
            return stopAt(Stop::ValueNotText, i);
        const auto& key = keys[i].get_ref<const std::string&>();
        // Runs after the type checks, so a bad value never leaves a new key behind. An existing
        // key keeps its old text until the assignment below, where a null value erases it. For a
        // new key listed twice, the first pair counts as Added and the second as Repeated.
        auto [slot, added] = variables.try_emplace(key);
        const bool repeated = !seen.insert(key).second;
        merge.stored.push_back({key, repeated ? RemoteMerge::Outcome::Repeated
                                     : added  ? RemoteMerge::Outcome::Added
                                              : RemoteMerge::Outcome::Replaced});
        slot->second = std::move(value);
    }
    return merge;
}

// The map's transparent comparator lets the view be looked up without building a string.
std::optional<std::string> RemoteConfig::Get(std::string_view key) const {
    auto found = variables.find(key);
    return found == variables.end() ? std::nullopt : found->second;
}

std::string RemoteConfig::Get(std::string_view key, std::string_view defaultValue) const {
    return Get(key).value_or(std::string(defaultValue));
}

std::int32_t RemoteConfig::GetInt(std::string_view key, std::int32_t defaultValue,
                                  const platform::Culture& culture) const {
    return ParsedOr(Get(key), defaultValue,
                    [&](std::string_view text) { return ParseSettingInt(text, culture); });
}

std::int64_t RemoteConfig::GetLong(std::string_view key, std::int64_t defaultValue,
                                   const platform::Culture& culture) const {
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
