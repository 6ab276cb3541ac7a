/*
 * Turns setting texts into typed values, with an empty optional for a text that does not parse.
 * Numbers are handed to a Culture, while booleans are matched here by hand. Floats and doubles
 * then pass through Finite, and ParsedOr can turn an empty result into the caller's default.
 */
#include "game/state/SettingParse.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace VelmoraSDK {

using platform::Culture;
using platform::NumberStyles;

namespace {
template <class T>
std::optional<T> Finite(std::optional<T> value) {
    // The presence check comes first because isfinite needs a value to read.
    return value && std::isfinite(*value) ? value : std::nullopt;
}
}  // namespace

std::optional<std::int32_t> ParseSettingInt(std::string_view text, const Culture& culture) {
    return culture.ParseInt(text, NumberStyles::Integer);
}

std::optional<std::int64_t> ParseSettingLong(std::string_view text, const Culture& culture) {
    return culture.ParseLong(text, NumberStyles::Integer);
}

std::optional<bool> ParseSettingBool(std::string_view text) {
    // isspace and tolower are undefined for a negative char, hence the casts to unsigned char.
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // Only the text's side is lowered, so the word must be given in lower case. The size check
    // keeps std::equal from reading past the word.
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
    return Finite(Culture::Invariant().ParseFloat(text, NumberStyles::Any));
}

std::optional<double> ParseSettingDouble(std::string_view text) {
    return Finite(Culture::Invariant().ParseDouble(text, NumberStyles::Any));
}

}  // namespace VelmoraSDK
