#pragma once

#include "platform/PreferenceStore.h"

#include <spdlog/fwd.h>

namespace game {

// "cLevel" as a level index, 0 or more: nothing in the game lowers it, so a
// value below 0 is damage, read as 0 and logged when there is a log.
int ReadLevelIndex(const platform::PreferenceStore& prefs, spdlog::logger* log);

// The number a level index is shown and reported as: one more, held at the
// largest integer.
int LevelNumber(int levelIndex, spdlog::logger* log);

}  // namespace game
