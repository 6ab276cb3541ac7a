#pragma once

#include "engine/ParseJson.h"
#include "engine/Quote.h"

#include <spdlog/fmt/fmt.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Settings read from a file, or a one-line reason naming the file.
template <class Settings>
struct LoadedSettings {
    std::optional<Settings> settings;
    std::string error;
};

// Reads a file holding one object of named members over the settings'
// defaults: `read(settings, key, value)` gives the reason a member does not
// fit, or an empty text; then the settings' own Problem() is asked. `what`
// names the object ("ad settings") when the file holds something else.
template <class Settings, class Read>
LoadedSettings<Settings> LoadSettingsFile(const std::filesystem::path& file, std::string_view what,
                                          Read read) {
    auto failure = [&](std::string_view problem) {
        return LoadedSettings<Settings>{
            std::nullopt, fmt::format("{}: {}", engine::Quote(file.string()), problem)};
    };
    engine::ParsedJson parsed = engine::ParseJsonFile(file);
    if (!parsed.document) return {std::nullopt, parsed.error};
    const nlohmann::json& document = *parsed.document;
    if (!document.is_object()) return failure(fmt::format("not an object of {}", what));
    Settings settings;
    for (const auto& [key, value] : document.items()) {
        if (std::string problem = read(settings, key, value); !problem.empty())
            return failure(problem);
    }
    if (std::string problem = settings.Problem(); !problem.empty()) return failure(problem);
    return {std::move(settings), {}};
}

}  // namespace platform
