#pragma once

#include "platform/Culture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VelmoraSDK {

// The parse rules every typed settings getter shares. Whole numbers take the
// sign of the given (device) culture.
std::optional<std::int32_t> ParseSettingInt(std::string_view text,
                                            const platform::Culture& culture);
std::optional<std::int64_t> ParseSettingLong(std::string_view text,
                                             const platform::Culture& culture);
// "True" or "False" in any case, surrounding white space ignored.
std::optional<bool> ParseSettingBool(std::string_view text);
// The invariant culture with every number style, whatever the device's. No
// setting means infinity or not-a-number, so those texts do not parse.
std::optional<float> ParseSettingFloat(std::string_view text);
std::optional<double> ParseSettingDouble(std::string_view text);

// A getter's answer: the parsed text, or the caller's default when there is no
// text or it does not parse.
template <class T, class Parse>
T ParsedOr(const std::optional<std::string>& text, T defaultValue, Parse parse) {
    if (!text) return defaultValue;
    return parse(*text).value_or(defaultValue);
}

}  // namespace VelmoraSDK
