#pragma once

#include "apps/nearmiss/common/CommandWorld.h"
#include "apps/nearmiss/common/EmbeddedService.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bench {

// What `nearmiss play` does to a new world before its first frame: the
// machine's wall clock, the game's build list and the analytics service
// inside the program. None, with `error`, when one of them fails.
std::unique_ptr<cli::EmbeddedService> StartAsPlayDoes(engine::Engine& world, std::string& error);

// A world of `nearmiss play` in a data folder of its own, started as play
// starts it and stepped 20 s into its first level, which waits for a touch.
// It quits, and its folder goes, with it.
class FirstLevelWorld {
public:
    FirstLevelWorld(std::string_view name, platform::SimulatedAdSettings ads);
    ~FirstLevelWorld();
    FirstLevelWorld(const FirstLevelWorld&) = delete;
    FirstLevelWorld& operator=(const FirstLevelWorld&) = delete;

    engine::Engine& World() { return command_->world; }
    // Why the world did not get there; empty when it did.
    const std::string& Error() const { return error_; }

private:
    std::filesystem::path data_;
    // The world goes before the service, closing its connections to it.
    std::unique_ptr<cli::EmbeddedService> service_;
    std::optional<cli::CommandWorld> command_;
    std::string error_;
};

}  // namespace bench
