#pragma once

#include "apps/nearmiss/common/RunWatcher.h"
#include "apps/nearmiss/play/DeliveryTally.h"
#include "apps/nearmiss/play/PlayReport.h"
#include "engine/Connection.h"

namespace platform {
struct HostPlatform;
}

namespace cli {

// Follows the run's records to where they end (DeliveryTally): each one
// queued and each post the service settled; once the run is over, what
// became of them, by endpoint, in `play`'s delivery lines and its summary.
class DeliveryWatch final : public RunWatcher {
public:
    // `store`: the service inside the program's, whose rows so far are
    // earlier runs'; none with another service, or none.
    DeliveryWatch(platform::HostPlatform& host, const server::AnalyticsStore* store,
                  PlayReport& report, PlaySummary& summary);

    void Queued(const VelmoraSDK::VelmoraRequest& request) override;
    void Closed() override;

private:
    platform::HostPlatform& host_;
    const server::AnalyticsStore* store_;
    PlayReport& report_;
    PlaySummary& summary_;
    DeliveryTally tally_;
    engine::Connection settled_;
};

}  // namespace cli
