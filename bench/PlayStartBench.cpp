#include "apps/nearmiss/common/CommandWorld.h"
#include "apps/nearmiss/common/EmbeddedService.h"
#include "apps/nearmiss/play/ServiceWaitPacer.h"
#include "bench/PlayWorld.h"
#include "engine/SceneManager.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

// The first level scene's build index.
constexpr int kFirstLevelScene = 2;

// `nearmiss play` on a fresh install, from building the world to the first
// level scene loaded: the service inside the program started, the start-up
// scene's open request answered by it, the boot scene's routing. Each
// repetition is one start over a data folder of its own; quote the median.
void BM_PlayStartToFirstLevel(benchmark::State& state) {
    const auto base = std::filesystem::temp_directory_path() /
                      ("nearmiss-start-bench-" + std::to_string(::getpid()));
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto data = base / std::to_string(run++);
        std::filesystem::create_directories(data);
        state.ResumeTiming();
        std::unique_ptr<cli::EmbeddedService> service;
        // The world goes first, closing its connections to the service.
        std::optional<cli::CommandWorld> command;
        command.emplace(
            cli::WorldSetup{.dataFolder = data, .engine = {.seed = 1, .rendering = false}});
        engine::Engine& world = command->world;
        std::string error;
        if (!(service = bench::StartAsPlayDoes(world, error))) {
            state.SkipWithError(error.c_str());
            break;
        }
        bool level = false;
        auto loads = world.Scenes().sceneLoaded.ConnectScoped(
            [&](int buildIndex) { level = level || buildIndex >= kFirstLevelScene; });
        cli::ServiceWaitPacer pacer(world);
        world.Scenes().LoadScene(0);
        // Far more game time than the start can wait for its answer.
        for (int frame = 0; !level && frame < 60 * 20; ++frame) {
            world.Step(1.0f / 60);
            pacer.FrameEnded();
        }
        state.PauseTiming();
        if (!level) state.SkipWithError("no level scene loaded in 20 s of game time");
        loads.Disconnect();
        world.Quit();
        command.reset();
        service.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(base);
}
BENCHMARK(BM_PlayStartToFirstLevel)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace
