#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Lists and objects nested deeper than this are not a document: values are
// copied and written recursively, so outside text must not choose the depth.
inline constexpr int kJsonDepthLimit = 64;

// A JSON text read as a document, or why it is not one.
struct ParsedJson {
    std::optional<nlohmann::json> document;
    // One line; any piece of the text it quotes is escaped and cut.
    std::string error;
    // The same where and why, without any piece of the text: for a text whose
    // content must stay out of the log, such as a file's.
    std::string errorWithoutText;
};

// Never throws for what the text holds: syntax errors, numbers out of range and
// nesting past kJsonDepthLimit all come back as an error.
ParsedJson ParseJson(std::string_view text);

// The same for a file's whole text; the error names the file ("cannot read
// \"path\"", or "\"path\": " and why it is not a document).
ParsedJson ParseJsonFile(const std::filesystem::path& file);

}  // namespace engine
