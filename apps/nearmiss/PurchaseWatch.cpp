/*
 * Subscribes to purchase results, counting each in the summary before reporting it.
 */
#include "apps/nearmiss/PurchaseWatch.h"

#include "game/ads/PurchaseEvents.h"

namespace cli {

PurchaseWatch::PurchaseWatch(engine::Engine& world, PlayReport& report, PlaySummary& summary) {
    using StudioQuillon::IAPSystem::PurchaseEvents;
    using StudioQuillon::IAPSystem::PurchaseResult;
    // The handler holds references, so the report and the summary must outlive this connection.
    results_ = PurchaseEvents::Of(world).purchaseResult.ConnectScoped(
        [&report, &summary](const PurchaseResult& result) {
            // A restored purchase counts neither as a sale nor as a failure, but is still
            // reported.
            if (result.result == "purchased") {
                ++summary.purchases;
                summary.purchaseRevenue += result.price;
            } else if (result.result != "restored") {
                ++summary.purchasesFailed;
            }
            report.Purchase(
                {result.productId, result.result, result.price, result.currency, result.applied});
        });
}

}  // namespace cli
