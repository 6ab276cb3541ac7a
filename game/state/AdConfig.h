#pragma once

#include "platform/Culture.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace VelmoraSDK {

struct AdConfigParameter {
    std::optional<std::string> key;
    std::optional<std::string> value;
};

// The open answer's ad section. Members no behaviour depends on are kept as
// they came so they can be written back.
struct AdSettings {
    bool ad_callback_logs = false;
    std::vector<AdConfigParameter> parameters;
    nlohmann::json otherMembers = nlohmann::json::object();

    // Missing or mistyped members keep their defaults.
    static AdSettings FromJson(const nlohmann::json& section);
    nlohmann::json ToJson() const;
};

// The ad settings of this run, read by the ad facade. One store per world,
// filled by the analytics start-up.
class AdConfig {
public:
    static AdConfig& Of(engine::Engine& world);
    // The current world's.
    static AdConfig& GetInstance();

    // Takes over every field of the given settings; none changes nothing.
    void Init(const std::optional<AdSettings>& settings);
    const AdSettings& Settings() const { return settings_; }

    std::string Get(std::string_view key, std::string_view defaultValue) const;
    // Whole numbers take their sign from the culture, the device's.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue,
                        const platform::Culture& culture) const;
    std::int64_t GetLong(std::string_view key, std::int64_t defaultValue,
                         const platform::Culture& culture) const;
    bool GetBool(std::string_view key, bool defaultValue) const;
    // The value split at every "," with nothing trimmed and empty pieces kept.
    std::vector<std::string> GetList(std::string_view key,
                                     const std::vector<std::string>& defaultValue) const;

private:
    const AdConfigParameter* Find(std::string_view key) const;
    // The first matching entry's value; nothing when no entry matches or it has none.
    std::optional<std::string> ValueOf(std::string_view key) const;
    AdSettings settings_;
};

}  // namespace VelmoraSDK
