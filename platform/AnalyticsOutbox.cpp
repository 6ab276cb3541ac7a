/*
 * Totals a store's requests by summing its per-stage counts; the storage itself is left to derived
 * classes.
 */
#include "platform/AnalyticsOutbox.h"

namespace platform {

AnalyticsOutbox::~AnalyticsOutbox() = default;

std::int64_t AnalyticsOutbox::Stored() const {
    std::int64_t stored = 0;
    for (int stage = 0; stage < kOutboxStages; ++stage)
        stored += Count(static_cast<OutboxStage>(stage));
    return stored;
}

}  // namespace platform
