#pragma once

#include "game/state/RemoteConfig.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Remote settings in the order they are listed: key, then its text.
using RemoteSettingList = std::vector<std::pair<std::string, std::string>>;

// The remote-settings document the service answers with and the game caches.
inline std::string RemoteDocument(const std::string& tag, const RemoteSettingList& settings) {
    nlohmann::json keys = nlohmann::json::array();
    nlohmann::json values = nlohmann::json::array();
    for (const auto& [key, value] : settings) {
        keys.push_back(key);
        values.push_back(value);
    }
    return nlohmann::json{{"tag", tag}, {"data", {{"keys", keys}, {"values", values}}}}.dump();
}

// The world's remote settings as the start-up leaves them after the service's answer.
inline void SetRemote(engine::Engine& world, const RemoteSettingList& settings) {
    VelmoraSDK::RemoteConfig::Of(world).Init(RemoteDocument("A", settings));
}

}  // namespace testing_support
