#pragma once

#include "apps/nearmiss/PlayReport.h"
#include "engine/Connection.h"

namespace engine {
class Engine;
}

namespace cli {

// Turns what the purchase controller announces into `play`'s purchase lines and counts.
class PurchaseWatch {
public:
    PurchaseWatch(engine::Engine& world, PlayReport& report, PlaySummary& summary);

private:
    engine::Connection results_;
};

}  // namespace cli
