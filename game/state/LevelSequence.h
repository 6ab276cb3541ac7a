#pragma once

#include "platform/PreferenceStore.h"

#include <spdlog/fwd.h>

#include <array>
#include <limits>

namespace game {

// Scene build indices for the levels past the opening run, by level index mod 100.
using LevelTable = std::array<int, 100>;

inline constexpr int kLevelCount = 52;

inline constexpr LevelTable kLevelNos = {
    44, 21, 31, 25, 39, 42, 18, 34, 52, 38, 41, 24, 23, 29, 16, 51, 46, 39, 53, 26,
    24, 43, 38, 32, 25, 17, 24, 46, 54, 34, 17, 28, 21, 45, 21, 51, 32, 26, 55, 29,
    34, 43, 33, 15, 21, 35, 38, 21, 56, 22, 18, 45, 31, 22, 21, 19, 51, 44, 10, 25,
    29, 47, 32, 23, 34, 28, 25, 45, 20, 47, 15, 16, 19, 39, 33, 23, 29, 18, 30, 23,
    17, 35, 46, 18, 15, 33, 16, 25, 40, 47, 31, 24, 37, 27, 22, 32, 26, 36, 50, 23};

inline constexpr LevelTable kLevelNosB = {
    44, 3,  4,  5,  6,  8,  9,  11, 12, 13, 14, 15, 16, 18, 19, 21, 22, 23, 25, 26,
    27, 28, 29, 31, 32, 33, 34, 36, 37, 39, 41, 42, 44, 45, 47, 49, 32, 26, 11, 29,
    34, 28, 33, 15, 21, 25, 39, 18, 13, 22, 18, 45, 31, 22, 21, 19, 37, 44, 45, 25,
    29, 47, 32, 23, 34, 28, 25, 45, 42, 47, 15, 16, 19, 39, 33, 23, 29, 18, 26, 23,
    17, 35, 46, 18, 15, 33, 16, 25, 13, 47, 31, 24, 37, 27, 22, 32, 26, 36, 19, 23};

// The routing rules, applied with one component's own constants: the opening
// run plays scenes in build order, then the table chosen by the switch.
struct LevelRouting {
    int levelCount;
    int levelCountB;
    int ablevelno;
    const LevelTable& levelNos;
    const LevelTable& levelNosB;

    // levelCountB only when the switch is exactly 1.
    int OpeningBound() const;
    // Table B for any nonzero switch.
    const LevelTable& Table() const;
    bool InOpeningRun(int levelIndex) const { return levelIndex < OpeningBound() - 2; }
    // A scene some level plays under either switch: one of the opening run
    // (by the longer bound) or an entry of either table. The build's other
    // scenes (the start-up, the boot scene, the shop after the levels) are not.
    bool IsLevelScene(int buildIndex) const;

    // The scene of the stored level: in the opening run by index, else the
    // stored "rLevel", repaired as at boot when it is no level scene of a
    // build of `sceneCount` scenes, so a bad stored value cannot fail the load
    // or load a scene that is no level.
    int SceneOfCurrentLevel(platform::PreferenceStore& prefs, int sceneCount,
                            spdlog::logger& log) const;
    // Moves on from level index c: "rLevel" first when past the opening run,
    // then "cLevel", which stays at the largest integer rather than overflow
    // (logged when there is a log).
    void Advance(platform::PreferenceStore& prefs, int c, spdlog::logger* log = nullptr) const;
    // The scene to load at boot (and on leaving the shop): in the opening run
    // by index, else "rLevel", first replaced by the table's entry for the
    // level when it is no level scene or at or past `sceneCount`. "cLevel" is
    // read as 0 or more; the repairs are logged when there is a log.
    int RouteToStoredLevel(platform::PreferenceStore& prefs,
                           int sceneCount = std::numeric_limits<int>::max(),
                           spdlog::logger* log = nullptr) const;
};

}  // namespace game
