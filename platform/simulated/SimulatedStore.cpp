/*
 * Runs purchases, starts and restores as timed closures on one queue, which a frameEnded listener
 * delivers. Each closure belongs to a track, so Initialize and Detach can drop start and restore
 * work while an open purchase runs on. A session number, changed by both calls, lets code that has
 * just called the listener notice that it was replaced or detached. Purchases move through the
 * owned and unacknowledged lists, and the listener's answer decides when they leave the second.
 */
#include "platform/simulated/SimulatedStore.h"

#include "engine/Engine.h"
#include "engine/Quote.h"
#include "engine/Time.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

template <class Records>
auto FindById(Records& records, std::string_view productId) {
    return std::find_if(records.begin(), records.end(),
                        [&](const auto& r) { return r.productId == productId; });
}

std::vector<std::string> Ids(const auto& purchases) {
    std::vector<std::string> ids;
    for (const auto& p : purchases) ids.push_back(p.productId);
    return ids;
}

}  // namespace

SimulatedStore::SimulatedStore(engine::Engine& world, SimulatedStoreSettings settings,
                               std::uint64_t seed, std::shared_ptr<spdlog::logger> logger)
    : world_(world),
      settings_(std::move(settings)),
      logger_(std::move(logger)),
      random_(seed),
      frameEnded_(world.frameEnded.ConnectScoped([this] { Deliver(); })) {
    // Checked before anything below draws or looks up a product, since both depend on the final
    // settings.
    if (std::string problem = settings_.Problem(); !problem.empty()) {
        logger_->error("store settings cannot be used ({}); the defaults are", problem);
        settings_ = {};
    }
    for (const std::string& id : settings_.owned) owned_.push_back({id, TransactionId(random_())});
    for (const std::string& id : settings_.handedOver) {
        // A product already owned is handed over under the transaction id it has, without a new
        // draw. Any other id must be in the catalogue, because its type decides whether it also
        // counts as owned.
        auto owned = FindById(owned_, id);
        if (owned != owned_.end()) {
            unacknowledged_.push_back(*owned);
            continue;
        }
        Purchase purchase{id, TransactionId(random_())};
        if (InCatalogue(id)->type != ProductType::Consumable) owned_.push_back(purchase);
        unacknowledged_.push_back(std::move(purchase));
    }
}

SimulatedStore::~SimulatedStore() = default;

std::vector<ProductDefinition> SimulatedStore::Catalogue() const {
    std::vector<ProductDefinition> catalogue;
    for (const StoreProduct& p : settings_.products)
        catalogue.push_back({p.id, p.type, p.storeIds});
    return catalogue;
}

std::string SimulatedStore::SelectedStore() const { return settings_.selectedStore; }

void SimulatedStore::Initialize(StoreListener& listener,
                                std::span<const ProductDefinition> products) {
    if (listener_) logger_->debug("store: Initialize again; the last start's reports are dropped");
    // Purchase work is not dropped and the open dialog stays recorded, so a purchase begun under
    // the last listener still ends. A restore dropped here never calls its callback, which is why
    // its flag is cleared by hand.
    ++session_;
    Drop(Track::Start);
    Drop(Track::Restore);
    restoring_ = false;
    listener_ = &listener;
    ready_ = false;
    products_.clear();
    // Only the ids are copied, because the closure runs after the caller's span may be gone.
    std::vector<std::string> wanted;
    for (const ProductDefinition& definition : products) wanted.push_back(definition.id);
    logger_->info("store {} starts with {} products, reports in {} s", settings_.selectedStore,
                  wanted.size(), settings_.startDelay);
    At(Now() + settings_.startDelay, Track::Start,
       [this, wanted = std::move(wanted)] { Start(wanted); });
}

void SimulatedStore::Detach(StoreListener& listener) {
    // A listener that has already been replaced can detach late without disturbing its successor.
    if (listener_ != &listener) return;
    logger_->debug("store: listener detached");
    listener_ = nullptr;
    ++session_;
    Drop(Track::Start);
    Drop(Track::Restore);
    restoring_ = false;
}

std::vector<Product> SimulatedStore::Products() const { return products_; }

std::optional<Product> SimulatedStore::FindProduct(std::string_view id) const {
    auto found = std::find_if(products_.begin(), products_.end(),
                              [&](const Product& p) { return p.id == id; });
    if (found == products_.end()) return std::nullopt;
    return *found;
}

// The order of the checks decides the reason reported when several apply: a held product asked for
// during another dialog fails as ExistingPurchasePending, not DuplicateTransaction. Rejected calls
// count as started but draw nothing, so they don't shift later outcomes.
void SimulatedStore::InitiatePurchase(std::string_view productId) {
    ++counts_.started;
    if (!ready_) {
        logger_->debug("store: InitiatePurchase({}) before ready", engine::Quote(productId));
        return FailSoon(productId, PurchaseFailureReason::PurchasingUnavailable);
    }
    std::optional<Product> product = FindProduct(productId);
    if (!product) {
        logger_->debug("store: InitiatePurchase of unknown product {}", engine::Quote(productId));
        return FailSoon(productId, PurchaseFailureReason::ProductUnavailable);
    }
    if (purchasing_) {
        logger_->debug("store: InitiatePurchase({}) while {} is in progress",
                       engine::Quote(productId), engine::Quote(*purchasing_));
        return FailSoon(productId, PurchaseFailureReason::ExistingPurchasePending);
    }
    if (Holds(productId)) {
        logger_->debug("store: {} is held already", engine::Quote(productId));
        return FailSoon(productId, PurchaseFailureReason::DuplicateTransaction);
    }
    // Both draws come before the forced outcome is looked at, so forcing one purchase leaves the
    // random sequence of the following ones unchanged.
    const double draw = Draw();
    std::string transactionId = TransactionId(random_());
    const PurchaseOutcome outcome = forced_.value_or(Pick(draw));
    forced_.reset();
    purchasing_ = product->id;
    logger_->debug("store: purchase of {} ends in {} s: {}", engine::Quote(productId),
                   settings_.purchaseDelay,
                   outcome.failure ? PurchaseFailureReasonName(*outcome.failure) : "bought");
    // The product is captured by value: a new Initialize may clear the product list before the
    // dialog ends, and the price is still needed then.
    At(Now() + settings_.purchaseDelay, Track::Purchase,
       [this, product = *product, outcome, transactionId = std::move(transactionId)] {
           EndPurchase(product, outcome, transactionId);
       });
}

void SimulatedStore::RestoreTransactions(std::function<void(bool success)> done) {
    if (!ready_ || restoring_) {
        logger_->debug("store: RestoreTransactions {} fails",
                       ready_ ? "while another runs" : "before ready");
        At(Now(), Track::Restore, [done = std::move(done)] { done(false); });
        return;
    }
    restoring_ = true;
    At(Now() + settings_.restoreDelay, Track::Restore, [this, done = std::move(done)] {
        if (!settings_.restoreSucceeds) {
            restoring_ = false;
            return done(false);
        }
        logger_->debug("store: restore finds {} products", owned_.size());
        // The owned list is copied here, so a purchase that ends during the round is not part of
        // it. With nothing owned, the callback runs at once. The flag is cleared before the
        // callback so that it may ask for another restore.
        HandOver(Track::Restore, owned_, 0, [this, done] {
            restoring_ = false;
            done(true);
        });
    });
}

void SimulatedStore::ForceNextOutcome(PurchaseOutcome outcome) { forced_ = outcome; }

const PurchaseCounts& SimulatedStore::Counts() const { return counts_; }

std::vector<std::string> SimulatedStore::Owned() const { return Ids(owned_); }

std::vector<std::string> SimulatedStore::Unacknowledged() const { return Ids(unacknowledged_); }

std::optional<std::string> SimulatedStore::PurchaseInProgress() const { return purchasing_; }

double SimulatedStore::Now() const { return world_.Time().UnscaledTime(); }

// Dropping 11 of the 64 bits leaves 53, as many as a double holds exactly. Scaling by 2^-53 gives
// a value from 0 up to 1 - 2^-53, never 1.
double SimulatedStore::Draw() {
    // The same doubles from the same bits with any standard library.
    return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

std::string SimulatedStore::TransactionId(std::uint64_t bits) const {
    // Google Play's order ids: 17 digits in groups of 4, 4, 4 and 5.
    const std::uint64_t digits = bits % 100'000'000'000'000'000ULL;
    // The remainder 12345678901234567 becomes GPA.1234-5678-9012-34567, and 42 becomes
    // GPA.0000-0000-0000-00042; the zero padding keeps the length fixed.
    return fmt::format("GPA.{:04}-{:04}-{:04}-{:05}", digits / 10'000'000'000'000ULL,
                       digits / 1'000'000'000ULL % 10'000, digits / 100'000 % 10'000,
                       digits % 100'000);
}

void SimulatedStore::At(double moment, Track track, std::function<void()> run) {
    pending_.At(moment, track, std::move(run));
}

void SimulatedStore::Drop(Track track) { pending_.Drop(track); }

void SimulatedStore::Deliver() {
    pending_.Deliver([this] { return Now(); }, [] { return false; });
}

// Detach drops this track, so a listener is set whenever this runs. A configured failure returns
// before any product is added, leaving the store not ready and its list empty.
void SimulatedStore::Start(std::vector<std::string> wanted) {
    if (settings_.startFailure) return FailStart(*settings_.startFailure);
    for (const std::string& id : wanted) {
        const StoreProduct* known = InCatalogue(id);
        // Skips ids outside the catalogue and repeats of one already added, so each product is
        // listed once, in the order the game asked.
        if (!known || FindProduct(id)) continue;
        products_.push_back({.id = known->id,
                             .type = known->type,
                             .localizedPriceString = known->priceText,
                             .isoCurrencyCode = known->currency,
                             .localizedPrice = known->price,
                             .availableToPurchase = true,
                             .transactionId = {}});
    }
    if (products_.empty()) {
        // The game's own line says only that billing failed.
        logger_->warn(
            "store: none of the {} products the game asked for is in the catalogue (HostOptions "
            "store, content/products.json for nearmiss): purchases are off for this run",
            wanted.size());
        return FailStart(InitializationFailureReason::NoProductsAvailable);
    }
    // Set before the listener is told, so that it can buy or restore from inside OnInitialized.
    ready_ = true;
    logger_->debug("store ready with {} products, {} to hand over", products_.size(),
                   unacknowledged_.size());
    const std::uint64_t session = session_;
    listener_->OnInitialized();
    // Started again or left inside OnInitialized: this start hands nothing over.
    if (session_ == session)
        At(Now(), Track::Start, [this] { HandOver(Track::Start, unacknowledged_, 0, [] {}); });
}

void SimulatedStore::FailStart(InitializationFailureReason reason) {
    logger_->debug("store fails to start: {}", InitializationFailureReasonName(reason));
    listener_->OnInitializeFailed(reason);
}

// Each step offers one purchase and queues the next. Two purchases take three deliveries: the
// first offers index 0, the second index 1, and the third finds the end and calls the
// continuation. An empty list calls it immediately.
void SimulatedStore::HandOver(Track track, std::vector<Purchase> purchases, std::size_t next,
                              std::function<void()> then) {
    if (next == purchases.size()) return then();
    const std::uint64_t session = session_;
    Offer(purchases[next]);
    // A start or a detach inside ProcessPurchase ends the round.
    if (session != session_) return;
    At(Now(), track,
       [this, track, purchases = std::move(purchases), next, then = std::move(then)]() mutable {
           HandOver(track, std::move(purchases), next + 1, std::move(then));
       });
}

// The purchase must not be a reference into the store's own lists, since the listener may change
// them during the call; callers pass an element of their own copy or a local.
void SimulatedStore::Offer(const Purchase& purchase) {
    // What the game defined at its start, it hears of; the rest waits for a start that does.
    if (!listener_ || !FindProduct(purchase.productId)) return;
    Product product = *FindProduct(purchase.productId);
    product.transactionId = purchase.transactionId;
    const PurchaseProcessingResult answer = listener_->ProcessPurchase(product);
    if (answer != PurchaseProcessingResult::Complete) return;
    // Matched by transaction id, so only this very purchase is acknowledged. A restored product
    // acknowledged earlier matches nothing and the list stays as it is.
    std::erase_if(unacknowledged_,
                  [&](const Purchase& p) { return p.transactionId == purchase.transactionId; });
}

// The product is looked up at the time of the call, so a later start can't change what is
// reported. The open dialog, if there is one, is left alone.
void SimulatedStore::FailSoon(std::string_view productId, PurchaseFailureReason reason) {
    At(Now(), Track::Purchase,
       [this, product = Known(productId), reason] { Fail(product, reason); });
}

// Counted before the listener is called, and even when there is none, so the totals don't depend
// on who listens.
void SimulatedStore::Fail(const Product& product, PurchaseFailureReason reason) {
    ++counts_.failed[static_cast<std::size_t>(reason)];
    if (listener_) listener_->OnPurchaseFailed(product, reason);
}

void SimulatedStore::EndPurchase(const Product& product, PurchaseOutcome outcome,
                                 std::string transactionId) {
    // Cleared first so that the listener can start another purchase from inside its callback.
    purchasing_.reset();
    if (outcome.failure) return Fail(product, *outcome.failure);
    ++counts_.succeeded;
    counts_.revenue += product.localizedPrice;
    Purchase purchase{product.id, std::move(transactionId)};
    // The purchase is recorded in the lists before it is offered, because a Complete answer
    // removes it from the unacknowledged one. A consumable is then no longer held and can be
    // bought again, while another type stays owned.
    if (product.type != ProductType::Consumable) owned_.push_back(purchase);
    unacknowledged_.push_back(purchase);
    Offer(purchase);
}

// Walks the running sum of the shares. With shares 0.7, 0.2 and 0.1, a draw of 0.75 is not below
// 0.7 but is below 0.9, so the second outcome is picked. Entries without a positive share are
// skipped, so the fallback can't choose one; with no positive share at all the purchase succeeds.
PurchaseOutcome SimulatedStore::Pick(double draw) const {
    double upTo = 0;
    const OutcomeShare* last = nullptr;
    for (const OutcomeShare& o : settings_.outcomes) {
        if (o.share <= 0) continue;
        upTo += o.share;
        last = &o;
        if (draw < upTo) return o.outcome;
    }
    // Only rounding leaves the draw above the shares' sum.
    return last ? last->outcome : PurchaseOutcome::Bought();
}

// Checks both lists because an unacknowledged consumable is in the second only.
bool SimulatedStore::Holds(std::string_view productId) const {
    return FindById(owned_, productId) != owned_.end() ||
           FindById(unacknowledged_, productId) != unacknowledged_.end();
}

// Null when the id is unknown. The pointer refers into the settings, which stay unchanged after
// construction.
const StoreProduct* SimulatedStore::InCatalogue(std::string_view productId) const {
    auto found = std::find_if(settings_.products.begin(), settings_.products.end(),
                              [&](const StoreProduct& p) { return p.id == productId; });
    return found == settings_.products.end() ? nullptr : &*found;
}

// Lets a failure name a product that the current start doesn't list; its other fields keep their
// defaults.
Product SimulatedStore::Known(std::string_view productId) const {
    if (std::optional<Product> product = FindProduct(productId)) return *product;
    Product unknown;
    unknown.id = productId;
    return unknown;
}

}  // namespace platform
