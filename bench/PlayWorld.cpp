#include "bench/PlayWorld.h"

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

}  // namespace bench
