#pragma once

#include "engine/Connection.h"
#include "platform/InAppPurchases.h"
#include "platform/simulated/DueReports.h"
#include "platform/simulated/SimulatedStoreSettings.h"

#include <spdlog/logger.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace platform {

// What the store's purchases have come to so far. Once the frame that
// reports them is over, started = succeeded + the failures + the one in
// progress.
struct PurchaseCounts {
    int started = 0;              // InitiatePurchase calls
    int succeeded = 0;            // dialogs that ended in a purchase
    std::array<int, 8> failed{};  // by PurchaseFailureReason
    // The price of each success, in the catalogue's one currency.
    double revenue = 0;

    int Failed(PurchaseFailureReason reason) const {
        return failed[static_cast<std::size_t>(reason)];
    }
    bool operator==(const PurchaseCounts&) const = default;
};

// An app store that sells to nobody, on the world's unscaled clock, with the
// outcomes of its purchase dialogs drawn from its settings and its own seed.
//
// Reports are delivered by a listener on the world's frameEnded, each at the
// end of the first frame that reaches its moment, never inside the call that
// caused it; what a delivery sets off comes at the end of a later frame, so
// the purchases handed over at a start and those a restore finds come one a
// frame. A purchase that fails at once (before ready, an unknown product,
// another in progress, one the player holds already) is reported at the end
// of the frame of the call.
//
// The store holds, in memory for its own life, what the player owns (each
// bought non-consumable or subscription) and the purchases not yet
// acknowledged: a purchase is acknowledged when ProcessPurchase answers
// Complete. One not acknowledged (answered Pending, or bought while no one
// listened) is handed over again at every later Initialize; a consumable is
// the player's until then. Buying what the player holds fails with
// DuplicateTransaction, as Google Play refuses an item already owned. A host
// carries both to a later run by writing Owned() and Unacknowledged() into
// that run's `owned` and `handedOver` settings (their transaction ids are
// drawn afresh there).
//
// One listener at a time: Initialize replaces the last one and drops what its
// start and any restore still had to deliver; a purchase in progress reports
// to whoever listens at its end. Detach stops every delivery to that
// listener; what the dialog decides still happens in the store.
//
// Draws, each from the seed's std::mt19937_64, in this order:
//   at construction: 64 bits for the transaction id of each `owned` product,
//     then of each `handedOver` one not owned already, in the settings' order;
//   a purchase that reaches the dialog: its outcome, a double in [0, 1)
//     against the outcomes' shares in their order (drawn even when the host
//     forced the outcome), then 64 bits for its transaction id.
// Nothing else draws.
class SimulatedStore : public InAppPurchases {
public:
    SimulatedStore(engine::Engine& world, SimulatedStoreSettings settings, std::uint64_t seed,
                   std::shared_ptr<spdlog::logger> logger);
    ~SimulatedStore() override;
    SimulatedStore(const SimulatedStore&) = delete;
    SimulatedStore& operator=(const SimulatedStore&) = delete;

    std::vector<ProductDefinition> Catalogue() const override;
    std::string SelectedStore() const override;
    // After the start delay: OnInitialized with the products of `products` the
    // catalogue has, or OnInitializeFailed (the settings' start failure, or
    // NoProductsAvailable when none of them is in the catalogue).
    void Initialize(StoreListener& listener, std::span<const ProductDefinition> products) override;
    void Detach(StoreListener& listener) override;
    std::vector<Product> Products() const override;
    std::optional<Product> FindProduct(std::string_view id) const override;
    void InitiatePurchase(std::string_view productId) override;
    // After the restore delay, each owned product to ProcessPurchase, then
    // done(true); done(false) when the settings say restores fail, before
    // ready, or while another restore runs.
    void RestoreTransactions(std::function<void(bool success)> done) override;

    // The next purchase that reaches the dialog ends this way, whatever its draw.
    void ForceNextOutcome(PurchaseOutcome outcome);

    const PurchaseCounts& Counts() const;
    // Product ids in the order the player came to hold them.
    std::vector<std::string> Owned() const;
    std::vector<std::string> Unacknowledged() const;
    // The product whose dialog is open.
    std::optional<std::string> PurchaseInProgress() const;

private:
    struct Purchase {
        std::string productId;
        std::string transactionId;
    };
    // Pending work by what it belongs to, so that a new start or a detach can
    // drop its own.
    enum class Track { Start, Purchase, Restore };

    double Now() const;
    double Draw();
    std::string TransactionId(std::uint64_t bits) const;
    void At(double moment, Track track, std::function<void()> run);
    void Drop(Track track);
    void Deliver();

    void Start(std::vector<std::string> wanted);
    void FailStart(InitializationFailureReason reason);
    // Hands `purchases[next]` to ProcessPurchase now and the rest one a frame, then `then`.
    void HandOver(Track track, std::vector<Purchase> purchases, std::size_t next,
                  std::function<void()> then);
    // To the listener; acknowledged when it answers Complete.
    void Offer(const Purchase& purchase);
    void FailSoon(std::string_view productId, PurchaseFailureReason reason);
    void Fail(const Product& product, PurchaseFailureReason reason);
    void EndPurchase(const Product& product, PurchaseOutcome outcome, std::string transactionId);
    PurchaseOutcome Pick(double draw) const;
    bool Holds(std::string_view productId) const;
    const StoreProduct* InCatalogue(std::string_view productId) const;
    // The product as the store knows it now, or one with only the id.
    Product Known(std::string_view productId) const;

    engine::Engine& world_;
    SimulatedStoreSettings settings_;
    std::shared_ptr<spdlog::logger> logger_;
    std::mt19937_64 random_;
    engine::Connection frameEnded_;

    DueReports<Track> pending_;

    StoreListener* listener_ = nullptr;
    // Changes at every Initialize and Detach.
    std::uint64_t session_ = 0;
    bool ready_ = false;
    std::vector<Product> products_;
    std::optional<std::string> purchasing_;
    bool restoring_ = false;
    std::optional<PurchaseOutcome> forced_;
    std::vector<Purchase> owned_;
    std::vector<Purchase> unacknowledged_;
    PurchaseCounts counts_;
};

}  // namespace platform
