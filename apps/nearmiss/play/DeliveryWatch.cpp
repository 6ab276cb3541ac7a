/*
 * Feeds a run's events into a delivery tally and publishes the result when the run closes. It must
 * be built before the run queues its first record, because construction marks the store's last row
 * and anything stored earlier is left out of the count. Closing reads the outbox and the saved
 * list, so the world must have written them by then.
 */
#include "apps/nearmiss/play/DeliveryWatch.h"

#include "game/services/analytics/records/QueueData.h"
#include "platform/ReadFileNoFollow.h"
#include "platform/desktop/HostPlatform.h"

#include <optional>

namespace cli {

namespace {

// The saved list the run leaves in its data folder; "" for none.
std::string SavedList(const platform::DataFolder* folder) {
    const auto file = folder ? folder->File(VelmoraSDK::QUEUE_DATA_FILE) : std::nullopt;
    if (!file) return {};
    // A list that is missing or cannot be read counts as empty, so records held only there are
    // counted as lost.
    return platform::ReadFileNoFollow(*file).text.value_or("");
}

}  // namespace

DeliveryWatch::DeliveryWatch(platform::HostPlatform& host, const server::AnalyticsStore* store,
                             PlayReport& report, PlaySummary& summary)
    : host_(host), store_(store), report_(report), summary_(summary) {
    tally_.Begin(store_);
    settled_ =
        host_.analyticsNative->Settled().ConnectScoped([this](const platform::SettledPost& post) {
            tally_.Settled(post.url, post.body, post.accepted);
        });
}

void DeliveryWatch::Queued(const VelmoraSDK::VelmoraRequest& request) {
    tally_.Made(request.url, request.data);
}

void DeliveryWatch::Closed() {
    const auto deliveries =
        tally_.Count(store_, host_.outbox.get(), SavedList(host_.dataFolder.get()));
    // The map is ordered by endpoint, so the delivery lines come out in the same order from run to
    // run.
    for (const auto& [endpoint, delivery] : deliveries) report_.Delivery(endpoint, delivery);
    summary_.Add(deliveries);
}

}  // namespace cli
