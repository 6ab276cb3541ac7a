/*
 * Maps the stored level index to a scene's build index. Advance picks the next level's scene as it
 * stores the index, and RouteToStoredLevel later reads both back. The two need the same counts,
 * tables and switch, or the stored scene comes from another sequence.
 */
#include "game/state/LevelSequence.h"

#include "game/state/LevelIndex.h"
#include "game/state/ProgressKeys.h"
#include "game/state/SaturatingAdd.h"

#include <spdlog/logger.h>

#include <algorithm>

namespace game {

// The two tests differ on purpose-sized values: a switch of 2 keeps levelCount here, yet Table()
// gives table B.
int LevelRouting::OpeningBound() const { return ablevelno == 1 ? levelCountB : levelCount; }

const LevelTable& LevelRouting::Table() const { return ablevelno != 0 ? levelNosB : levelNos; }

namespace {
// Build indices below it are the start-up and the boot scene.
constexpr int kFirstLevelScene = 2;

// A level index read from the store is 0 or more, but Advance takes whatever
// its caller passes.
int TableEntry(const LevelTable& table, int levelIndex) {
    // The remainder keeps the sign, so -1 gives -1 and is shifted to 99; unshifted it would index
    // outside the table.
    int i = levelIndex % 100;
    return table[static_cast<std::size_t>(i < 0 ? i + 100 : i)];
}
}  // namespace

bool LevelRouting::IsLevelScene(int buildIndex) const {
    if (buildIndex < kFirstLevelScene) return false;
    if (buildIndex < std::max(levelCount, levelCountB)) return true;
    const auto in = [buildIndex](const LevelTable& table) {
        return std::find(table.begin(), table.end(), buildIndex) != table.end();
    };
    return in(levelNos) || in(levelNosB);
}

int LevelRouting::SceneOfCurrentLevel(platform::PreferenceStore& prefs, int sceneCount,
                                      spdlog::logger& log) const {
    return RouteToStoredLevel(prefs, sceneCount, &log);
}

// With levelCount 52 and switch 0 the opening run ends at index 49. Advancing from 49 stores
// levelNos[50], which is 18, in "rLevel"; advancing from 10 leaves "rLevel" untouched.
void LevelRouting::Advance(platform::PreferenceStore& prefs, int c, spdlog::logger* log) const {
    const int n = SaturatingAdd(c, 1, keys::kCLevel, log);
    if (!InOpeningRun(n)) prefs.SetInt(keys::kRLevel, TableEntry(Table(), n));
    prefs.SetInt(keys::kCLevel, n);
}

int LevelRouting::RouteToStoredLevel(platform::PreferenceStore& prefs, int sceneCount,
                                     spdlog::logger* log) const {
    const int c = ReadLevelIndex(prefs, log);
    if (InOpeningRun(c)) return c + kFirstLevelScene;
    const int stored = prefs.GetInt(keys::kRLevel);
    if (IsLevelScene(stored) && stored < sceneCount) return stored;
    const int repaired = TableEntry(Table(), c);
    if (log)
        log->warn("rLevel {} is no level scene of the build; level index {} plays {}", stored, c,
                  repaired);
    // Written back so that later calls find the repaired scene.
    prefs.SetInt(keys::kRLevel, repaired);
    return repaired;
}

}  // namespace game
