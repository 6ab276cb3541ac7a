#pragma once

#include "game/state/RemoteConfig.h"
#include "game/state/SettingParse.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace game {

// A plain text read whose call site passes no default: an absent or null key
// reads as no text, and the reader keeps a value of its own.
struct NoDefault {};

// One remote setting as its call site reads it: the key, the getter (chosen
// by T) and the default passed. The readers and `nearmiss remote` use the same
// constants, so the report cannot drift from what the game reads.
template <class T>
struct RemoteSetting {
    static_assert(std::is_same_v<T, NoDefault> || std::is_same_v<T, int> ||
                      std::is_same_v<T, float> || std::is_same_v<T, bool>,
                  "a remote setting is read with Get, GetInt, GetFloat or GetBool");

    std::string_view key;
    T defaultValue{};
    // For the settings reference (`nearmiss remote --keys`): what a value
    // counts, what it changes, and who reads it when.
    std::string_view unit;
    std::string_view changes;
    std::string_view readBy;

    // How a designer writes a value the getter reads.
    static constexpr std::string_view Type() {
        if constexpr (std::is_same_v<T, int>) return "whole number";
        if constexpr (std::is_same_v<T, float>) return "number";
        if constexpr (std::is_same_v<T, bool>) return "True or False";
        return "text";
    }

    static constexpr std::string_view Getter() {
        if constexpr (std::is_same_v<T, int>) return "GetInt";
        if constexpr (std::is_same_v<T, float>) return "GetFloat";
        if constexpr (std::is_same_v<T, bool>) return "GetBool";
        return "Get";
    }

    // What the call site gets; whole numbers are read in the given (device) culture.
    auto Read(const VelmoraSDK::RemoteConfig& config, const platform::Culture& culture) const {
        if constexpr (std::is_same_v<T, int>)
            return config.GetInt(key, defaultValue, culture);
        else if constexpr (std::is_same_v<T, float>)
            return config.GetFloat(key, defaultValue);
        else if constexpr (std::is_same_v<T, bool>)
            return config.GetBool(key, defaultValue);
        else
            return config.Get(key);
    }

    // The getter's rule for a stored text; nothing means the default is used.
    static std::optional<T> Parse(std::string_view text, const platform::Culture& culture) requires(
        !std::is_same_v<T, NoDefault>) {
        if constexpr (std::is_same_v<T, int>)
            return VelmoraSDK::ParseSettingInt(text, culture);
        else if constexpr (std::is_same_v<T, float>)
            return VelmoraSDK::ParseSettingFloat(text);
        else
            return VelmoraSDK::ParseSettingBool(text);
    }
};

}  // namespace game
