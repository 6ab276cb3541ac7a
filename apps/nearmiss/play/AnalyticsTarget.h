#pragma once

#include "apps/nearmiss/common/EmbeddedService.h"
#include "apps/nearmiss/play/SilentListener.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace engine {
class Engine;
}

namespace cli {

struct PlayOptions;

// Where a run's analytics go: another service, the service inside the
// program, or, offline, a port that never answers. It outlives the world,
// whose HTTP client closes its kept-alive connections before the service
// stops and waits for them.
struct AnalyticsTarget {
    std::unique_ptr<EmbeddedService> embedded;
    std::unique_ptr<SilentListener> silent;
    // Another service, or the one inside the program: something can answer.
    bool answerable = false;
};

// Aims the world's analytics at `address` (another service's base address)
// or, without one and unless offline, at the service inside the program,
// which answers the open request with `openAnswer`. A service that cannot
// start is said on `err`, and the run goes offline.
AnalyticsTarget StartAnalytics(engine::Engine& world, const PlayOptions& options,
                               const std::optional<std::string>& address, std::string openAnswer,
                               std::ostream& err);

}  // namespace cli
