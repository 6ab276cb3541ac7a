#pragma once

#include "engine/Signal.h"
#include "game/state/RaceRewardSchedule.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace game {

enum class LevelOutcome { Completed, Failed, RaceWon, RaceLost, RaceSkipped };

// "completed", "failed", "race_won", "race_lost", "race_skipped".
std::string_view LevelOutcomeName(LevelOutcome outcome);

// One ending of a level, as its controller saw it. A lost race that is then
// skipped ends twice: lost, then skipped.
struct LevelEnding {
    int levelIndex = 0;  // "cLevel" when the level ended, before any advance
    int buildIndex = 0;
    LevelOutcome outcome = LevelOutcome::Completed;
    int score = 0;
    // The race reward paid, as its schedule entry ("L3", "M1300", "P0"); empty for none.
    std::string granted;
    // A race's rung (the one it is run for) and the rewarded restarts it took.
    std::optional<RungLookup> rung;
    int restarts = 0;
};

// What the level controllers of a world announce, for hosts that watch a run.
struct LevelEvents {
    engine::Signal<const LevelEnding&> ended{"levelEnded"};

    static LevelEvents& Of(engine::Engine& world);
};

}  // namespace game
