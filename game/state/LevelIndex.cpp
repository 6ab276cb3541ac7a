/*
 * Turns the stored level value into an index that is never negative, and an index into its number,
 * so index 0 becomes 1.
 */
#include "game/state/LevelIndex.h"

#include "game/state/ProgressKeys.h"
#include "game/state/SaturatingAdd.h"

#include <spdlog/logger.h>

namespace game {

int ReadLevelIndex(const platform::PreferenceStore& prefs, spdlog::logger* log) {
    const int stored = prefs.GetInt(keys::kCLevel);
    if (stored >= 0) return stored;
    // The store is left as it is, so the warning returns at each read until "cLevel" is rewritten.
    if (log) log->warn("cLevel {} is below 0; it is read as level index 0", stored);
    return 0;
}

int LevelNumber(int levelIndex, spdlog::logger* log) {
    return SaturatingAdd(levelIndex, 1, keys::kCLevel, log);
}

}  // namespace game
