#include "bench/PlayWorld.h"
#include "engine/ObjectStore.h"
#include "game/level/UiHandler.h"
#include "sim/LevelScript.h"

#include <benchmark/benchmark.h>

namespace {

// One frame of the first level of `nearmiss play` once it is under way, with
// everything its scene carries: the road's money, the crowd, the props. The
// drive is made endless so the level never ends under the benchmark, and the
// crowd reaches the size it keeps.
void BM_FrameOfALevelWithItsScenery(benchmark::State& state) {
    bench::FirstLevelWorld play("nearmiss-scenery-bench", {});
    if (!play.Error().empty()) {
        state.SkipWithError(play.Error().c_str());
        return;
    }
    engine::Engine& world = play.World();
    game::UiHandler* level = game::UiHandler::Instance();
    auto* script = world.Objects().FindObjectOfType<sim::LevelScript>();
    if (!level || !script) {
        state.SkipWithError("no level controller or level script in the first level");
        return;
    }
    script->duration = 1e9f;
    level->StartGameButton();
    for (auto _ : state) world.Step(1.0f / 60);
    if (game::UiHandler::Instance() != level || !level->isGameStarted || level->isGameEnded)
        state.SkipWithError("the level did not stay under way");
    state.counters["objects"] = static_cast<double>(world.Objects().All().size());
}
BENCHMARK(BM_FrameOfALevelWithItsScenery)->Unit(benchmark::kMicrosecond);

}  // namespace
