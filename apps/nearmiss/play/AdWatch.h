#pragma once

#include "apps/nearmiss/common/RunWatcher.h"
#include "apps/nearmiss/play/PlayReport.h"
#include "engine/Connection.h"

namespace engine {
class Engine;
}

namespace platform {
class SimulatedAdNetwork;
}

namespace cli {

// Turns what the ad manager announces into `play`'s ad lines and counts, and
// the impressions and their revenue, as the network counted them, once the
// run is over.
class AdWatch final : public RunWatcher {
public:
    AdWatch(engine::Engine& world, PlayReport& report, AdSummary& summary,
            const platform::SimulatedAdNetwork* network);

    void Closed() override;

private:
    AdSummary& summary_;
    const platform::SimulatedAdNetwork* network_;
    engine::Connection requested_;
    engine::Connection result_;
    engine::Connection decided_;
    engine::Connection ended_;
};

}  // namespace cli
