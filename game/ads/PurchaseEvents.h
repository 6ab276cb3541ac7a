#pragma once

#include "engine/Signal.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace StudioQuillon::IAPSystem {

// A buy button pressed.
struct BuyPress {
    std::string productId;
    // A purchase was already pending, so this press did nothing.
    bool ignored = false;
};

// How one purchase ended, whether it reached the store or not.
struct PurchaseResult {
    std::string productId;
    // "purchased", "restored", or the failure reason as analytics gets it
    // ("InternetNotReachable", "IAP Banned", "UserCancelled", ...).
    std::string result;
    // The store's local price and its ISO code; 0 and "" when the store never priced it.
    double price = 0;
    std::string currency;
    // The product took effect now; false for a failure, and for a test-mode
    // purchase kept in the record until the player restores.
    bool applied = false;
};

enum class RestoreStage { Started, Succeeded, Failed, TimedOut };

// "started", "succeeded", "failed", "timed out".
std::string_view RestoreStageName(RestoreStage stage);

// A restore of earlier purchases, at its start and at its end.
struct RestoreReport {
    RestoreStage stage = RestoreStage::Started;
    // At a success: the recorded ids that took effect, in record order.
    std::vector<std::string> applied;
};

// What the purchase controller of a world announces, for hosts that watch a run.
struct PurchaseEvents {
    engine::Signal<const BuyPress&> buyPressed{"buyPressed"};
    engine::Signal<const PurchaseResult&> purchaseResult{"purchaseResult"};
    engine::Signal<const RestoreReport&> restore{"restore"};

    static PurchaseEvents& Of(engine::Engine& world);
};

}  // namespace StudioQuillon::IAPSystem
