/*
 * Gives outcomes their text names and hands out a world's LevelEvents, created among its services
 * on first request, so the announcer and the listeners share one signal whichever of them asks
 * first.
 */
#include "game/level/LevelEvents.h"

#include "engine/Engine.h"
#include "engine/ServiceRegistry.h"

namespace game {

std::string_view LevelOutcomeName(LevelOutcome outcome) {
    switch (outcome) {
        case LevelOutcome::Completed:
            return "completed";
        case LevelOutcome::Failed:
            return "failed";
        case LevelOutcome::RaceWon:
            return "race_won";
        case LevelOutcome::RaceLost:
            return "race_lost";
        case LevelOutcome::RaceSkipped:
            return "race_skipped";
    }
    return "unknown";
}

LevelEvents& LevelEvents::Of(engine::Engine& world) {
    return world.Services().GetOrCreate<LevelEvents>();
}

}  // namespace game
