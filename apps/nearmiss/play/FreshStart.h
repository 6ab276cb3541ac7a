#pragma once

#include <filesystem>
#include <string>

namespace cli {

// Empties a data folder of what the game, its SDK and the program write
// there, by name, so that a run starts as a new install; the folder's lock
// and its key files stay. A folder that holds anything else is not the
// game's to empty and is refused, naming one such entry; so is a folder
// another run holds. False, with `error` in one line, when refused.
bool EmptyGameFiles(const std::filesystem::path& dir, std::string& error);

}  // namespace cli
