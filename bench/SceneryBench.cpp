#include "apps/nearmiss/CommandWorld.h"
#include "apps/nearmiss/EmbeddedService.h"
#include "apps/nearmiss/ServiceWaitPacer.h"
#include "bench/PlayWorld.h"
#include "game/level/UiHandler.h"
#include "sim/LevelScript.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

// One frame of the first level of `nearmiss play` once it is under way, with
// everything its scene carries: the road's money, the crowd, the props. The
// drive is made endless so the level never ends under the benchmark, and the
// crowd reaches the size it keeps.
void BM_FrameOfALevelWithItsScenery(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("nearmiss-scenery-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    // The world goes before the service, closing its connections to it.
    std::unique_ptr<cli::EmbeddedService> service;
    std::optional<cli::CommandWorld> command;
    command.emplace(data, engine::EngineOptions{.seed = 1, .rendering = false},
                    platform::SimulatedAdSettings{});
    engine::Engine& world = command->world;
    std::string error;
    if (!(service = bench::StartAsPlayDoes(world, error))) {
        state.SkipWithError(error.c_str());
        return;
    }
    cli::ServiceWaitPacer pacer;
    world.Scenes().LoadScene(0);
    for (int frame = 0; frame < 60 * 20 && !game::UiHandler::Instance(); ++frame) {
        world.Step(1.0f / 60);
        pacer.AfterFrame(world);
    }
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
    world.Quit();
    command.reset();
    service.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_FrameOfALevelWithItsScenery)->Unit(benchmark::kMicrosecond);

}  // namespace
