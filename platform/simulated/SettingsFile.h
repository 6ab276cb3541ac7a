#pragma once

#include "engine/Quote.h"

#include <spdlog/fmt/fmt.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// What a settings file may hold. It is read up to the bound every document
// of the program has; a time past two minutes, longer than any ad, load or
// store dialog, would hold a level until the run counts as stuck; a text may
// go into analytics records; and a list is walked at every use.
inline constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;
inline constexpr double kMaxSettingsSeconds = 120;
inline constexpr std::size_t kMaxSettingsTextBytes = 256;
inline constexpr std::size_t kMaxSettingsListLength = 256;

// Settings read from a file, or a one-line reason naming the file.
template <class Settings>
struct LoadedSettings {
    std::optional<Settings> settings;
    std::string error;
};

// The JSON document a settings file holds, or none with a one-line `error`
// that names the file and quotes none of it (the user may have named any
// file). A link is followed; a file that is not a regular one, or is longer
// than kMaxSettingsFileBytes, is refused unread.
std::optional<nlohmann::json> ReadSettingsDocument(const std::filesystem::path& file,
                                                   std::string& error);

// Why `seconds` is no time of these settings (negative, endless, NaN or past
// kMaxSettingsSeconds), or empty.
std::string TimeProblem(std::string_view name, double seconds);
// Why `text` is too long for these settings, or empty.
std::string TextProblem(std::string_view name, std::string_view text);
// Why a list of `length` items is too long for these settings, or empty.
std::string ListProblem(std::string_view name, std::size_t length);

// Reads a file holding one object of named members over the settings'
// defaults: `read(settings, key, value)` gives the reason a member does not
// fit, or an empty text; then the settings' own Problem() is asked. `what`
// names the object ("ad settings") when the file holds something else.
template <class Settings, class Read>
LoadedSettings<Settings> LoadSettingsFile(const std::filesystem::path& file, std::string_view what,
                                          Read read) {
    std::string error;
    std::optional<nlohmann::json> document = ReadSettingsDocument(file, error);
    if (!document) return {std::nullopt, std::move(error)};
    auto failure = [&](std::string_view problem) {
        return LoadedSettings<Settings>{
            std::nullopt, fmt::format("{}: {}", engine::Quote(file.string()), problem)};
    };
    if (!document->is_object()) return failure(fmt::format("not an object of {}", what));
    Settings settings;
    for (const auto& [key, value] : document->items()) {
        if (std::string problem = read(settings, key, value); !problem.empty())
            return failure(problem);
    }
    if (std::string problem = settings.Problem(); !problem.empty()) return failure(problem);
    return {std::move(settings), {}};
}

}  // namespace platform
