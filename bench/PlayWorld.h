#pragma once

#include "apps/nearmiss/CommandWorld.h"
#include "apps/nearmiss/EmbeddedService.h"

#include <memory>
#include <string>

namespace bench {

// What `nearmiss play` does to a new world before its first frame: the
// machine's wall clock, the game's build list and the analytics service
// inside the program. None, with `error`, when one of them fails.
std::unique_ptr<cli::EmbeddedService> StartAsPlayDoes(engine::Engine& world, std::string& error);

}  // namespace bench
