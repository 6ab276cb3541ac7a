#pragma once

#include "game/state/RemoteMerge.h"
#include "platform/Culture.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace VelmoraSDK {

// The longest user tag taken from a settings document: every record's header
// carries it.
inline constexpr std::size_t kMaxUserTagBytes = 1024;

// The remote settings of this run: raw texts by key, typed only when read.
// One store per world, so every test starts from an empty one; the
// analytics start-up fills it and the game only reads it.
class RemoteConfig {
public:
    static RemoteConfig& Of(engine::Engine& world);
    // The current world's.
    static RemoteConfig& GetInstance();

    // Merges a settings document ({"tag", "data": {"keys", "values"}}) into the
    // store and says what it made of it. A failure ends the merge; what was
    // stored stays. A tag longer than kMaxUserTagBytes is read as none
    // ("NO_TAG"). Nothing is logged here: the caller logs the merge.
    RemoteMerge Init(std::string_view documentText);

    std::string Get(std::string_view key, std::string_view defaultValue) const;
    // The raw text, or nothing when the key is absent or null.
    std::optional<std::string> Get(std::string_view key) const;
    // Whole numbers take their sign from the culture, the device's.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue,
                        const platform::Culture& culture) const;
    std::int64_t GetLong(std::string_view key, std::int64_t defaultValue,
                         const platform::Culture& culture) const;
    bool GetBool(std::string_view key, bool defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    double GetDouble(std::string_view key, double defaultValue) const;

    bool IsFirstOpen() const { return _firstOpen; }
    void SetFirstOpen(bool firstOpen) { _firstOpen = firstOpen; }
    const std::string& GetTag() const { return userTag; }
    void SetTag(std::string tag) { userTag = std::move(tag); }

    // A null value is kept as a key without text.
    const std::map<std::string, std::optional<std::string>, std::less<>>& Variables() const {
        return variables;
    }

private:
    std::map<std::string, std::optional<std::string>, std::less<>> variables;
    std::string userTag = "NOT_TAGGED";
    bool _firstOpen = false;
};

}  // namespace VelmoraSDK
