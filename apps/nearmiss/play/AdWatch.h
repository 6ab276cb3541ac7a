#pragma once

#include "apps/nearmiss/play/PlayReport.h"
#include "engine/Connection.h"

namespace engine {
class Engine;
}

namespace platform {
class SimulatedAdNetwork;
}

namespace cli {

// Turns what the ad manager announces into `play`'s ad lines and counts.
class AdWatch {
public:
    AdWatch(engine::Engine& world, PlayReport& report, AdSummary& summary);

    // The impressions and their revenue, as the network counted them.
    void Finish(const platform::SimulatedAdNetwork* network);

private:
    AdSummary& summary_;
    engine::Connection requested_;
    engine::Connection result_;
    engine::Connection decided_;
    engine::Connection ended_;
};

}  // namespace cli
