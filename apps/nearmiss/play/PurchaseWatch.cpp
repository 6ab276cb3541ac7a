/*
 * Pairs two streams: Queued collects the types of purchase events from analytics requests, and the
 * result signal hands those collected so far to the next purchase line. An event therefore has to
 * be queued before the result is announced to appear on its line.
 */
#include "apps/nearmiss/play/PurchaseWatch.h"

#include "game/ads/PurchaseEvents.h"

#include <string_view>
#include <utility>

namespace cli {

PurchaseWatch::PurchaseWatch(engine::Engine& world, PlayReport& report, PlaySummary& summary) {
    using StudioQuillon::IAPSystem::PurchaseEvents;
    using StudioQuillon::IAPSystem::PurchaseResult;
    results_ = PurchaseEvents::Of(world).purchaseResult.ConnectScoped(
        [this, &report, &summary](const PurchaseResult& result) {
            // A restored purchase gets a line but counts neither as bought nor as failed, and adds
            // no revenue.
            if (result.result == "purchased") {
                ++summary.purchases;
                summary.purchaseRevenue += result.price;
            } else if (result.result != "restored") {
                ++summary.purchasesFailed;
            }
            // The exchange empties the list, so no event shows up on two lines.
            report.Purchase({result.productId, result.result, result.price, result.currency,
                             result.applied, std::exchange(events_, {})});
        });
}

void PurchaseWatch::Queued(const VelmoraSDK::VelmoraRequest& request) {
    const std::string_view record = request.data;
    // Every event record carries its type as written here; only purchase events are kept.
    constexpr std::string_view kMark = R"("type":"iap_)";
    const auto at = record.find(kMark);
    if (at == std::string_view::npos) return;
    // Steps back over the four characters of "iap_" so the prefix stays in the kept type, which
    // runs to the closing quote.
    const auto begin = at + kMark.size() - 4;
    const auto end = record.find('"', begin);
    if (end != std::string_view::npos) events_.emplace_back(record.substr(begin, end - begin));
}

}  // namespace cli
