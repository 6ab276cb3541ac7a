#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cli {

// A game's signing secret: the file's first line, as the development key
// that `nearmiss play` makes is written. None, with `error`, when it cannot be read or is empty.
std::optional<std::string> ReadSecretFile(const std::filesystem::path& file, std::string& error);

}  // namespace cli
