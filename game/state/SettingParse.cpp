#include "game/state/SettingParse.h"

#include "engine/Engine.h"

#include <algorithm>
#include <cctype>

namespace VelmoraSDK {

using platform::Culture;
using platform::NumberStyles;

std::optional<std::int32_t> ParseSettingInt(std::string_view text) {
    return DeviceCulture().ParseInt(text, NumberStyles::Integer);
}

std::optional<std::int64_t> ParseSettingLong(std::string_view text) {
    return DeviceCulture().ParseLong(text, NumberStyles::Integer);
}

std::optional<bool> ParseSettingBool(std::string_view text) {
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    auto equalsIgnoringCase = [&](std::string_view word) {
        return text.size() == word.size() &&
               std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == b;
               });
    };
    if (equalsIgnoringCase("true")) return true;
    if (equalsIgnoringCase("false")) return false;
    return std::nullopt;
}

std::optional<float> ParseSettingFloat(std::string_view text) {
    return Culture::Invariant().ParseFloat(text, NumberStyles::Any);
}

std::optional<double> ParseSettingDouble(std::string_view text) {
    return Culture::Invariant().ParseDouble(text, NumberStyles::Any);
}

const Culture& DeviceCulture() {
    const Culture* culture = engine::Engine::Current().Services().Find<Culture>();
    return culture ? *culture : Culture::Invariant();
}

}  // namespace VelmoraSDK
