/*
 * Writes scenes, levels, races, queued records and absences to the report as the run announces
 * them, and raises the matching counts in the shared summary. The two ways a level ending arrives
 * do different work: SceneLoaded writes the level line, with the money read from the store at that
 * moment, while LevelEnded writes the race line and counts the outcome.
 */
#include "apps/nearmiss/play/TimelineWatch.h"

#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "game/state/ProgressKeys.h"
#include "game/state/Stores.h"

namespace cli {

namespace {

// Needs an ending whose rung is set, as it reads through it unchecked. The rung's position within
// its ladder is the rung index less the rungs of the ladders before it: with ten to a ladder,
// index 23 on ladder 2 gives 3, and index -7 on ladder -1 also gives 3. The product is taken in 64
// bits so that a large ladder cannot overflow an int.
RaceLine RaceLineOf(const game::LevelEnding& e) {
    const char* result = e.outcome == game::LevelOutcome::RaceWon    ? "won"
                         : e.outcome == game::LevelOutcome::RaceLost ? "lost"
                                                                     : "skipped";
    return {
        e.levelIndex,   result,
        e.rung->ladder, e.rung->rungIndex - std::int64_t{game::kRungsPerLadder} * e.rung->ladder,
        e.rung->entry,  e.granted,
        e.restarts};
}

}  // namespace

void TimelineWatch::SceneLoaded(int buildIndex, const std::optional<game::LevelEnding>& left) {
    ++summary_.scenes;
    const engine::SceneEntry* entry = world_.Scenes().At(buildIndex);
    report_.Scene(buildIndex, entry ? entry->name : "");
    // A scene can load with no level left behind it; then there is no level line and the level
    // count stays.
    if (!left) return;
    report_.Level({left->levelIndex, left->buildIndex,
                   std::string(game::LevelOutcomeName(left->outcome)), left->score,
                   game::Stores::Of(world_).saved.GetFloat(game::keys::kMoney), left->granted});
    ++summary_.levels;
}

void TimelineWatch::Queued(const VelmoraSDK::VelmoraRequest& request) {
    ++summary_.analyticsRecords;
    report_.Analytics(request.url, request.data);
}

void TimelineWatch::LevelEnded(const game::LevelEnding& e) {
    if (e.rung) report_.Race(RaceLineOf(e));
    switch (e.outcome) {
        case game::LevelOutcome::Completed:
            ++summary_.completed;
            break;
        case game::LevelOutcome::Failed:
            ++summary_.failed;
            break;
        case game::LevelOutcome::RaceWon:
            ++summary_.racesWon;
            // Restarts are added for races won or skipped; a lost race adds none here.
            summary_.racesRetried += e.restarts;
            break;
        case game::LevelOutcome::RaceLost:
            ++summary_.racesLost;
            break;
        case game::LevelOutcome::RaceSkipped:
            ++summary_.racesSkipped;
            summary_.racesRetried += e.restarts;
            break;
    }
}

void TimelineWatch::CameBack(const TimeAway& away) {
    report_.Absence(away);
    ++summary_.absences;
}

}  // namespace cli
