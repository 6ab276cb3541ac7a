/*
 * Brings a world to the state play gives it before its first frame, then drives it frame by frame
 * into the first level for other benchmarks to measure. StartAsPlayDoes sets the clock and build
 * list before starting the service, and reports failure through a null result and `error`.
 */
#include "bench/PlayWorld.h"

#include "apps/nearmiss/play/ServiceWaitPacer.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

#include <unistd.h>

#include <chrono>

namespace bench {

std::unique_ptr<cli::EmbeddedService> StartAsPlayDoes(engine::Engine& world, std::string& error) {
    world.Time().SetWallClock(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count());
    if (!world.Scenes().LoadBuildList(cli::ContentDir() / "build.json")) {
        error = "the game's build list cannot be read";
        return nullptr;
    }
    return cli::EmbeddedService::Start(world, "{}", error);
}

FirstLevelWorld::FirstLevelWorld(std::string_view name, platform::SimulatedAdSettings ads)
    : data_(std::filesystem::temp_directory_path() /
            (std::string(name) + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(data_);
    // Member by member: g++ 12 takes the nested designated form's shared_ptr for uninitialized.
    cli::WorldSetup setup;
    setup.dataFolder = data_;
    setup.engine.seed = 1;
    setup.engine.rendering = false;
    setup.ads = std::move(ads);
    command_.emplace(std::move(setup));
    engine::Engine& world = command_->world;
    // On failure `error_` is filled and no frame runs, but the object is still fully built, so its
    // destructor cleans up as usual.
    if (!(service_ = StartAsPlayDoes(world, error_))) return;
    cli::ServiceWaitPacer pacer(world);
    world.Scenes().LoadScene(0);
    // 1,200 steps of 1/60 s make the 20 s of game time.
    for (int frame = 0; frame < 60 * 20; ++frame) {
        world.Step(1.0f / 60);
        pacer.FrameEnded();
    }
}

FirstLevelWorld::~FirstLevelWorld() {
    command_->world.Quit();
    command_.reset();
    service_.reset();
    // The folder goes last, once world and service are both gone.
    std::filesystem::remove_all(data_);
}

}  // namespace bench
