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

// The data folder `play` and `serve` use unless told another.
inline constexpr std::string_view kDefaultDataFolder = "nearmiss-data";
// The development key `nearmiss play` makes in its data folder.
inline constexpr std::string_view kDevelopmentKeyFile = "velmora-development.key";

// The game's signing secret: the first line of `file`, or, when `file` is
// empty, of the development key in `dataFolder`.
std::optional<std::string> ReadGameSecret(const std::string& file,
                                          const std::filesystem::path& dataFolder,
                                          std::string& error);

}  // namespace cli
