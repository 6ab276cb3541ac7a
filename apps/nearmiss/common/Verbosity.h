#pragma once

#include <spdlog/common.h>

namespace cli {

// How much of the game's own log a command's world shows on standard error:
// warnings and errors at 0, the default; information at 1 (-v); everything
// at 2 (-vv) or more.
void SetVerbosity(int level);
spdlog::level::level_enum ConsoleLevel();

}  // namespace cli
