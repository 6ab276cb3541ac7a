#include "game/state/LevelSequence.h"

#include "game/state/ProgressKeys.h"

namespace game {

int LevelRouting::OpeningBound() const { return ablevelno == 1 ? levelCountB : levelCount; }

const LevelTable& LevelRouting::Table() const { return ablevelno != 0 ? levelNosB : levelNos; }

namespace {
// Level indices only grow from 0, but a stored value is outside input.
int TableEntry(const LevelTable& table, int levelIndex) {
    int i = levelIndex % 100;
    return table[static_cast<std::size_t>(i < 0 ? i + 100 : i)];
}
}  // namespace

int LevelRouting::SceneOfCurrentLevel(const platform::PreferenceStore& prefs) const {
    int c = prefs.GetInt(keys::kCLevel);
    return InOpeningRun(c) ? c + 2 : prefs.GetInt(keys::kRLevel);
}

void LevelRouting::Advance(platform::PreferenceStore& prefs, int c) const {
    int n = c + 1;
    if (!InOpeningRun(n)) prefs.SetInt(keys::kRLevel, TableEntry(Table(), n));
    prefs.SetInt(keys::kCLevel, n);
}

int LevelRouting::RouteToStoredLevel(platform::PreferenceStore& prefs) const {
    int c = prefs.GetInt(keys::kCLevel);
    if (InOpeningRun(c)) return c + 2;
    if (prefs.GetInt(keys::kRLevel) <= 1) prefs.SetInt(keys::kRLevel, TableEntry(Table(), c));
    return prefs.GetInt(keys::kRLevel);
}

}  // namespace game
