#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// A game's signing secret (or another secret, `what` in the error): the
// file's first line, as the development key that `nearmiss play` makes is
// written. None, with `error`, when it cannot be read or is empty.
std::optional<std::string> ReadSecretFile(const std::filesystem::path& file, std::string& error,
                                          std::string_view what = "the game secret");

}  // namespace cli
