#pragma once

#include "platform/simulated/SettingsFile.h"

#include "platform/InAppPurchases.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// One product as the simulated store sells it.
struct StoreProduct {
    std::string id;
    ProductType type = ProductType::NonConsumable;
    // (id there, store name), as in ProductDefinition.
    std::vector<std::pair<std::string, std::string>> storeIds;
    double price = 0;
    // ISO 4217 ("USD").
    std::string currency;
    // As the player sees it ("$1.99").
    std::string priceText;

    bool operator==(const StoreProduct&) const = default;
};

// How the store's dialog ends: bought, or failed for a reason.
struct PurchaseOutcome {
    // None: bought.
    std::optional<PurchaseFailureReason> failure;

    static PurchaseOutcome Bought() { return {}; }
    static PurchaseOutcome Failed(PurchaseFailureReason reason) { return {reason}; }
    bool operator==(const PurchaseOutcome&) const = default;
};

struct OutcomeShare {
    PurchaseOutcome outcome;
    double share = 0;

    bool operator==(const OutcomeShare&) const = default;
};

// How the simulated store behaves: what it sells, how long it takes and how
// its purchase dialogs end. Times are seconds of the world's unscaled clock.
struct SimulatedStoreSettings {
    std::string selectedStore = "GooglePlay";
    // The catalogue; all in one currency, as a store prices for one player.
    std::vector<StoreProduct> products;
    // From Initialize to the report.
    double startDelay = 0.5;
    // From InitiatePurchase to the dialog's outcome.
    double purchaseDelay = 2;
    // From RestoreTransactions to its first delivery.
    double restoreDelay = 1;
    // The outcomes of a purchase that reaches the dialog, drawn in this order;
    // the shares add up to 1.
    std::vector<OutcomeShare> outcomes = {
        {PurchaseOutcome::Bought(), 0.9},
        {PurchaseOutcome::Failed(PurchaseFailureReason::UserCancelled), 0.08},
        {PurchaseOutcome::Failed(PurchaseFailureReason::PaymentDeclined), 0.02},
    };
    // None: the store starts.
    std::optional<InitializationFailureReason> startFailure;
    bool restoreSucceeds = true;
    // Products the player bought earlier and the store holds as theirs: each a
    // non-consumable or a subscription.
    std::vector<std::string> owned;
    // Purchases made earlier or elsewhere and not yet acknowledged: handed
    // over at every start until the game completes them. A non-consumable
    // here is owned whether or not `owned` names it too.
    std::vector<std::string> handedOver;

    // Why these values cannot run a store (a time outside 0 to
    // kMaxSettingsSeconds, a share outside 0..1 or shares that do not add up
    // to 1, a product without an id or with a bad price or currency, an id
    // listed twice, an owned or handed over id the catalogue lacks, too many
    // products or too long a text), or empty. Names products and ids by their
    // place in the lists, never by their texts.
    std::string Problem() const;

    bool operator==(const SimulatedStoreSettings&) const = default;
};

using LoadedStoreSettings = LoadedSettings<SimulatedStoreSettings>;

// Reads one object of the members above by their names:
//   {"selectedStore": "GooglePlay",
//    "products": [{"id": "gems", "type": "Consumable", "storeIds": {"GooglePlay": "gems_1"},
//                  "price": 0.99, "currency": "USD", "priceText": "$0.99"}],
//    "startDelay": 0.5, "purchaseDelay": 2, "restoreDelay": 1,
//    "outcomes": {"Success": 0.9, "UserCancelled": 0.1},
//    "startFailure": null, "restoreSucceeds": true, "owned": [], "handedOver": []}
// A member left out keeps its default; "outcomes" replaces the whole table,
// keyed by "Success" or a failure reason's name; "startFailure" is null or an
// InitializationFailureReason's name; a product's "storeIds" may be left out.
// An unknown member, a wrong type or an unknown name is an error.
LoadedStoreSettings LoadSimulatedStoreSettings(const std::filesystem::path& file);

// "Consumable", "NonConsumable", "Subscription".
std::string_view ProductTypeName(ProductType type);
// "PurchasingUnavailable", "NoProductsAvailable", "AppNotKnown".
std::string_view InitializationFailureReasonName(InitializationFailureReason reason);

}  // namespace platform
