#pragma once

#include "apps/nearmiss/common/RunWatcher.h"
#include "apps/nearmiss/play/PlayReport.h"
#include "engine/Connection.h"

#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace cli {

// Turns what the purchase controller announces into `play`'s purchase lines
// and counts, each line with the purchase events analytics got since the
// last one.
class PurchaseWatch final : public RunWatcher {
public:
    PurchaseWatch(engine::Engine& world, PlayReport& report, PlaySummary& summary);

    // A record's type is kept when it is a purchase event.
    void Queued(const VelmoraSDK::VelmoraRequest& request) override;

private:
    std::vector<std::string> events_;
    engine::Connection results_;
};

}  // namespace cli
