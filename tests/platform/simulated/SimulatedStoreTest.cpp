/*
 * Runs the simulated store on a test world and checks what its listener hears, when, and what the
 * store holds afterwards; then checks the validation and loading of its settings. A store is made
 * from settings and a seed, then started with a listener and the products asked for. Purchases,
 * restores and failures come back in later frames, so tests step the world between a call and its
 * check. The recorder notes each report with its time and frame and gives the answer that decides
 * whether a purchase is acknowledged.
 */
#include "engine/Log.h"
#include "engine/Time.h"
#include "platform/simulated/SimulatedStore.h"

#include "engine/Quote.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using testing_support::TempDir;

constexpr const char* kNoAds = "noads_zavozizeror";

const StoreProduct kNoAdsProduct{
    kNoAds, ProductType::NonConsumable, {{kNoAds, "GooglePlay"}}, 1.99, "USD", "$1.99"};
const StoreProduct kCoinsProduct{"coins", ProductType::Consumable, {}, 0.99, "USD", "$0.99"};

// What the game asks for at a start: ids, types and store ids without prices. It lists the same
// two products as the catalogue in Certain(), in the same order.
const std::vector<ProductDefinition> kDefinitions = {
    {kNoAds, ProductType::NonConsumable, {{kNoAds, "GooglePlay"}}},
    {"coins", ProductType::Consumable, {}},
};

PurchaseOutcome Failed(PurchaseFailureReason reason) { return PurchaseOutcome::Failed(reason); }

// Nothing left to chance: ready at 1 s, every dialog 2 s and bought, a restore 1 s.
SimulatedStoreSettings Certain() {
    SimulatedStoreSettings settings;
    settings.products = {kNoAdsProduct, kCoinsProduct};
    settings.startDelay = 1;
    settings.purchaseDelay = 2;
    settings.restoreDelay = 1;
    // One outcome with the whole share of 1 leaves the draw no choice, so the seed does not matter
    // to whether a purchase succeeds.
    settings.outcomes = {{PurchaseOutcome::Bought(), 1}};
    return settings;
}

// The time shows whether a delay was kept, and the frame shows whether two reports came in the
// same step or in successive ones.
struct Heard {
    std::string report;
    double at;
    std::uint64_t frame;
};

// Notes what it hears, with when; answers purchases as told.
struct Recorder : StoreListener {
    explicit Recorder(engine::Engine& w) : world(w) {}

    void OnInitialized() override { Note("OnInitialized"); }
    void OnInitializeFailed(InitializationFailureReason reason) override {
        Note("OnInitializeFailed " + std::string(InitializationFailureReasonName(reason)));
    }
    PurchaseProcessingResult ProcessPurchase(const Product& product) override {
        Note("ProcessPurchase " + product.id);
        // A copy, so a test can read the transaction id after the call has returned.
        delivered.push_back(product);
        // Complete acknowledges the purchase at once. A test sets Pending beforehand to leave it
        // open, and the store then hands it over again at a later start.
        return answer;
    }
    void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override {
        Note("OnPurchaseFailed " + product.id + " " +
             std::string(PurchaseFailureReasonName(reason)));
    }

    void Note(std::string report) {
        // The unscaled clock keeps running when a test sets the time scale to 0, and it is the one
        // the store's delays follow.
        heard.push_back(
            {std::move(report), world.Time().UnscaledTime(), world.Time().FrameCount()});
    }
    // Starting at an index lets a test skip what was heard before the step it is about. An index
    // equal to the size gives an empty list.
    std::vector<std::string> Reports(std::size_t from = 0) const {
        std::vector<std::string> reports;
        for (std::size_t i = from; i < heard.size(); ++i) reports.push_back(heard[i].report);
        return reports;
    }

    engine::Engine& world;
    PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
    std::vector<Heard> heard;
    std::vector<Product> delivered;
};

struct SimulatedStoreTest : ::testing::Test, testing_support::TestWorld {
    using testing_support::TestWorld::Run;

    void Make(const SimulatedStoreSettings& settings, std::uint64_t seed = 1) {
        // Each call gives a store with fresh counts and purchases, while the world's clock runs
        // on. Tests that call it in a loop therefore measure times from a value taken in that
        // round.
        store = std::make_unique<SimulatedStore>(world, settings, seed, world.Log("store"));
    }
    // Made, started and ready (or failed) at 1 s.
    void Start(const SimulatedStoreSettings& settings, std::uint64_t seed = 1) {
        Make(settings, seed);
        store->Initialize(listener, kDefinitions);
        // Four steps of 0.25 s reach the start delay of 1 s exactly, so the last of them is the
        // frame that reports ready or failed.
        Run(1, 0.25);
    }

    // Declared before the store, so it is destroyed after it and the store's reference to the
    // listener stays valid to the end. The world is in a base class and outlives both.
    Recorder listener{world};
    std::unique_ptr<SimulatedStore> store;
};

TEST_F(SimulatedStoreTest, StartsOnTheUnscaledClockWithTheAskedProductsTheCatalogueHas) {
    // Game time stands still for the whole test; the store must become ready all the same.
    world.Time().SetTimeScale(0);
    Make(Certain());
    EXPECT_EQ(store->SelectedStore(), "GooglePlay");
    EXPECT_THAT(store->Catalogue(), ElementsAre(kDefinitions[0], kDefinitions[1]));

    // Asked in another order than the catalogue's, with one id it lacks. The products must follow
    // this order, without the unknown one.
    const std::vector<ProductDefinition> asked = {
        {"coins", ProductType::Consumable, {}},
        {"not_sold", ProductType::Consumable, {}},
        {kNoAds, ProductType::NonConsumable, {}},
    };
    store->Initialize(listener, asked);
    // Three steps end at 0.75 s, short of the delay of 1 s, so there must be neither a report nor
    // a product yet.
    Run(0.75, 0.25);
    EXPECT_THAT(listener.heard, IsEmpty());
    EXPECT_THAT(store->Products(), IsEmpty());
    Run(0.25, 0.25);
    ASSERT_THAT(listener.Reports(), ElementsAre("OnInitialized"));
    // Times can be compared exactly because each step is 0.25 s, which binary floating point holds
    // without rounding.
    EXPECT_EQ(listener.heard[0].at, 1.0);

    const std::vector<Product> products = store->Products();
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].id, "coins");
    EXPECT_EQ(products[1].id, kNoAds);
    EXPECT_EQ(products[1].type, ProductType::NonConsumable);
    EXPECT_EQ(products[1].localizedPriceString, "$1.99");
    EXPECT_EQ(products[1].isoCurrencyCode, "USD");
    EXPECT_EQ(products[1].localizedPrice, 1.99);
    EXPECT_TRUE(products[1].availableToPurchase);
    // A product that was only looked up belongs to no purchase, so it has no transaction id.
    EXPECT_EQ(products[1].transactionId, "");
    EXPECT_TRUE(store->FindProduct(kNoAds));
    EXPECT_FALSE(store->FindProduct("not_sold"));
}

TEST_F(SimulatedStoreTest, AStoreThatFailsToStartSaysWhyAndSellsNothing) {
    struct Case {
        // None lets the start go ahead; it then fails only because no asked product is in the
        // catalogue, or because none was asked for.
        std::optional<InitializationFailureReason> startFailure;
        std::vector<ProductDefinition> asked;
        std::string report;
    };
    const std::vector<Case> cases = {
        {InitializationFailureReason::PurchasingUnavailable, kDefinitions,
         "OnInitializeFailed PurchasingUnavailable"},
        {InitializationFailureReason::NoProductsAvailable, kDefinitions,
         "OnInitializeFailed NoProductsAvailable"},
        {InitializationFailureReason::AppNotKnown, kDefinitions, "OnInitializeFailed AppNotKnown"},
        {std::nullopt,
         {{"not_sold", ProductType::Consumable, {}}},
         "OnInitializeFailed NoProductsAvailable"},
        {std::nullopt, {}, "OnInitializeFailed NoProductsAvailable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        SimulatedStoreSettings settings = Certain();
        settings.startFailure = c.startFailure;
        listener.heard.clear();
        // A new capture in each round, so a line logged for an earlier case cannot satisfy this
        // one.
        auto log = world.Logs().Capture();
        Make(settings);
        store->Initialize(listener, c.asked);
        Run(1, 0.25);
        EXPECT_THAT(listener.Reports(), ElementsAre(c.report));
        // A catalogue that lacks what the game sells is the host's to mend: it is told so.
        EXPECT_EQ(log->Contains("products the game asked for is in the catalogue"),
                  !c.startFailure.has_value());
        EXPECT_THAT(store->Products(), IsEmpty());
        // A failed start leaves the store unable to sell even a product its catalogue has. The
        // wait of 5 s is longer than a dialog would take, so a purchase that went ahead after all
        // would show up as the last report.
        store->InitiatePurchase(kNoAds);
        Run(5, 0.25);
        EXPECT_EQ(listener.Reports().back(),
                  std::string("OnPurchaseFailed ") + kNoAds + " PurchasingUnavailable");
    }
}

TEST_F(SimulatedStoreTest, ThePurchaseDialogEndsAfterItsDelayAsDrawnOrForced) {
    struct Case {
        const char* name;
        PurchaseOutcome outcome;
        bool forced;  // else the settings make it certain
        std::string product;
        std::string report;
        // Empty for the consumable too: it is delivered and paid for, but the store does not keep
        // it as owned.
        std::vector<std::string> owned;
        double revenue;
    };
    const std::vector<Case> cases = {
        {"bought",
         PurchaseOutcome::Bought(),
         false,
         kNoAds,
         std::string("ProcessPurchase ") + kNoAds,
         {kNoAds},
         1.99},
        {"consumable bought",
         PurchaseOutcome::Bought(),
         false,
         "coins",
         "ProcessPurchase coins",
         {},
         0.99},
        {"cancelled",
         Failed(PurchaseFailureReason::UserCancelled),
         false,
         kNoAds,
         std::string("OnPurchaseFailed ") + kNoAds + " UserCancelled",
         {},
         0},
        {"declined",
         Failed(PurchaseFailureReason::PaymentDeclined),
         false,
         kNoAds,
         std::string("OnPurchaseFailed ") + kNoAds + " PaymentDeclined",
         {},
         0},
        {"another reason",
         Failed(PurchaseFailureReason::SignatureInvalid),
         false,
         kNoAds,
         std::string("OnPurchaseFailed ") + kNoAds + " SignatureInvalid",
         {},
         0},
        {"forced cancel",
         Failed(PurchaseFailureReason::UserCancelled),
         true,
         kNoAds,
         std::string("OnPurchaseFailed ") + kNoAds + " UserCancelled",
         {},
         0},
        {"forced purchase",
         PurchaseOutcome::Bought(),
         true,
         kNoAds,
         std::string("ProcessPurchase ") + kNoAds,
         {kNoAds},
         1.99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedStoreSettings settings = Certain();
        // A forced outcome goes against what the shares would give.
        settings.outcomes = {{c.forced ? Failed(PurchaseFailureReason::Unknown) : c.outcome, 1}};
        listener.heard.clear();
        listener.delivered.clear();
        Start(settings);
        // Given after the start and before the purchase, as it applies to the next purchase only.
        if (c.forced) store->ForceNextOutcome(c.outcome);
        const std::size_t from = listener.heard.size();
        const double asked = world.Time().UnscaledTime();
        store->InitiatePurchase(c.product);
        EXPECT_EQ(store->PurchaseInProgress(), c.product);
        // The dialog takes 2 s: after 1.75 s there is still no report, and the single step to 2 s
        // brings it.
        Run(1.75, 0.25);
        EXPECT_EQ(listener.heard.size(), from);
        world.Step(0.25);
        ASSERT_THAT(listener.Reports(from), ElementsAre(c.report));
        // The clock has advanced through the earlier rounds, so the end is measured from the
        // moment of asking.
        EXPECT_EQ(listener.heard.back().at, asked + 2);
        EXPECT_FALSE(store->PurchaseInProgress());
        EXPECT_EQ(store->Owned(), c.owned);
        // The recorder answers Complete, so a purchase is acknowledged in the same call that
        // delivers it.
        EXPECT_THAT(store->Unacknowledged(), IsEmpty());

        PurchaseCounts counts;
        counts.started = 1;
        counts.succeeded = c.outcome.failure ? 0 : 1;
        // Failures are counted per reason, with the enumerator's value as the index.
        if (c.outcome.failure) ++counts.failed[static_cast<std::size_t>(*c.outcome.failure)];
        counts.revenue = c.revenue;
        // Compares every count at once, so a cancelled purchase must leave both the successes and
        // the revenue at 0.
        EXPECT_EQ(store->Counts(), counts);
        if (!c.outcome.failure) {
            ASSERT_EQ(listener.delivered.size(), 1u);
            EXPECT_THAT(listener.delivered[0].transactionId,
                        MatchesRegex("GPA\\.[0-9]{4}-[0-9]{4}-[0-9]{4}-[0-9]{5}"));
        }
    }
}

TEST_F(SimulatedStoreTest, APurchaseThatCannotStartFailsAtTheEndOfTheFrameNotInTheCall) {
    struct Case {
        const char* name;
        bool ready;
        // Null where nothing comes first. The lambda captures nothing, which is what lets it
        // convert to a plain function pointer.
        void (*before)(SimulatedStore&);  // what the store is doing already
        std::string product;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"before ready", false, nullptr, kNoAds, "PurchasingUnavailable"},
        {"unknown product", true, nullptr, "not_sold", "ProductUnavailable"},
        {"another in progress", true, [](SimulatedStore& s) { s.InitiatePurchase("coins"); },
         kNoAds, "ExistingPurchasePending"},
        {"owned already", true, nullptr, kNoAds, "DuplicateTransaction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedStoreSettings settings = Certain();
        if (c.reason == "DuplicateTransaction") settings.owned = {kNoAds};
        listener.heard.clear();
        Make(settings);
        store->Initialize(listener, kDefinitions);
        // Skipped for the case before ready, where the purchase is then asked for in the very
        // frame of the start.
        if (c.ready) Run(1, 0.25);
        if (c.before) c.before(*store);
        const std::size_t from = listener.heard.size();
        store->InitiatePurchase(c.product);
        // No report may come from inside the call: a game that buys from its own handler would
        // otherwise be called back before that call returned.
        EXPECT_EQ(listener.heard.size(), from);
        world.Step(0.25);
        EXPECT_THAT(listener.Reports(from),
                    ElementsAre("OnPurchaseFailed " + c.product + " " + c.reason));
        // A refused request counts as started too. With the coins already in progress that makes
        // 2, otherwise 1.
        EXPECT_EQ(store->Counts().started, c.before ? 2 : 1);
        EXPECT_EQ(store->Counts().succeeded, 0);
        if (c.before) {
            // The purchase in progress goes on.
            Run(2, 0.25);
            EXPECT_EQ(listener.Reports().back(), "ProcessPurchase coins");
        }
    }
}

TEST_F(SimulatedStoreTest, APendingPurchaseIsHandedOverAgainAtTheNextStartUntilCompleted) {
    Start(Certain());
    // Set after the start, so it applies to the purchase that follows.
    listener.answer = PurchaseProcessingResult::Pending;
    store->InitiatePurchase(kNoAds);
    Run(2, 0.25);
    ASSERT_EQ(listener.delivered.size(), 1u);
    const std::string transaction = listener.delivered[0].transactionId;
    // An open purchase counts as owned already. That is why asking for it again is refused as a
    // duplicate while it still waits to be acknowledged.
    EXPECT_THAT(store->Owned(), ElementsAre(kNoAds));
    EXPECT_THAT(store->Unacknowledged(), ElementsAre(kNoAds));
    store->InitiatePurchase(kNoAds);
    world.Step(0.25);
    EXPECT_EQ(listener.Reports().back(),
              std::string("OnPurchaseFailed ") + kNoAds + " DuplicateTransaction");

    // The game starts again, as at a later launch, and completes it this time.
    Recorder later(world);
    // From here on the reports go to the new recorder; the old one keeps what it heard.
    store->Detach(listener);
    store->Initialize(later, kDefinitions);
    // 1 s for the start delay and one more frame of 0.25 s for the handover, which does not share
    // the frame of OnInitialized.
    Run(1.25, 0.25);
    ASSERT_THAT(later.Reports(),
                ElementsAre("OnInitialized", std::string("ProcessPurchase ") + kNoAds));
    EXPECT_EQ(later.heard[1].frame, later.heard[0].frame + 1);
    // The same transaction is delivered again, not a new one, so a game can recognise a purchase
    // it has already granted.
    EXPECT_EQ(later.delivered[0].transactionId, transaction);
    EXPECT_THAT(store->Unacknowledged(), IsEmpty());
    EXPECT_THAT(store->Owned(), ElementsAre(kNoAds));
    // The second delivery is not a second sale, so neither the successes nor the revenue go up.
    EXPECT_EQ(store->Counts().succeeded, 1);
    EXPECT_DOUBLE_EQ(store->Counts().revenue, 1.99);

    Recorder third(world);
    store->Initialize(third, kDefinitions);
    Run(5, 0.25);
    // Once acknowledged, a purchase is not handed over again, though the product is still owned.
    // An owned product comes back through a restore, not through a start.
    EXPECT_THAT(third.Reports(), ElementsAre("OnInitialized"));
}

TEST_F(SimulatedStoreTest, PurchasesHandedOverAtStartComeOneAFrameRightAfterReady) {
    SimulatedStoreSettings settings = Certain();
    // Sold by the store but missing from kDefinitions, which Start() asks for.
    settings.products.push_back({"gems", ProductType::Consumable, {}, 4.99, "USD", "$4.99"});
    settings.handedOver = {kNoAds, "gems", "coins"};
    Start(settings);
    // "gems" was not asked for at this start: it waits for one that asks.
    ASSERT_THAT(listener.Reports(), ElementsAre("OnInitialized"));
    Run(1, 0.25);
    ASSERT_THAT(listener.Reports(),
                ElementsAre("OnInitialized", std::string("ProcessPurchase ") + kNoAds,
                            "ProcessPurchase coins"));
    EXPECT_EQ(listener.heard[1].frame, listener.heard[0].frame + 1);
    // One place in the list is taken up by each frame: the first product comes at +1, "gems"
    // passes at +2 without a report, and the coins come at +3.
    EXPECT_EQ(listener.heard[2].frame, listener.heard[0].frame + 3);
    EXPECT_NE(listener.delivered[0].transactionId, listener.delivered[1].transactionId);
    EXPECT_THAT(store->Owned(), ElementsAre(kNoAds));
    EXPECT_THAT(store->Unacknowledged(), ElementsAre("gems"));
    // These purchases were made before this store ran, so they count neither as started nor as
    // succeeded and bring no revenue.
    EXPECT_EQ(store->Counts(), PurchaseCounts{});
}

TEST_F(SimulatedStoreTest, ARestoreDeliversWhatIsOwnedThenSaysWhetherItWorked) {
    struct Case {
        const char* name;
        bool ready;
        bool restoreSucceeds;
        std::vector<std::string> reports;
        std::optional<bool> done;
        double doneAfter;  // seconds from the request
    };
    const std::string restored = std::string("ProcessPurchase ") + kNoAds;
    const std::vector<Case> cases = {
        {"works",
         true,
         true,
         {"OnInitialized", restored, "ProcessPurchase vip", "done"},
         true,
         1.5},
        {"fails", true, false, {"OnInitialized", "done"}, false, 1},
        {"before ready", false, true, {"done", "OnInitialized"}, false, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedStoreSettings settings = Certain();
        // A second owned product, of the other type that can be owned, so the order and the number
        // of deliveries can be seen.
        settings.products.push_back({"vip", ProductType::Subscription, {}, 4.99, "USD", "$4.99"});
        settings.owned = {kNoAds, "vip"};
        settings.restoreSucceeds = c.restoreSucceeds;
        listener.heard.clear();
        Make(settings);
        store->Initialize(listener, std::vector<ProductDefinition>{
                                        kDefinitions[0], {"vip", ProductType::Subscription, {}}});
        if (c.ready) Run(1, 0.25);
        const double asked = world.Time().UnscaledTime();
        std::optional<bool> done;
        double doneAt = 0;
        store->RestoreTransactions([&](bool success) {
            done = success;
            doneAt = world.Time().UnscaledTime();
            // Noted in the same list as the store's reports, which shows that the result comes
            // after the last delivery.
            listener.Note("done");
        });
        // Long enough for each case, including the one whose store becomes ready only after its
        // restore has failed.
        Run(3, 0.25);
        EXPECT_EQ(listener.Reports(), c.reports);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(doneAt, asked + c.doneAfter);
    }
}

TEST_F(SimulatedStoreTest, ADetachedListenerHearsNothingWhileTheStoreGoesOn) {
    SimulatedStoreSettings settings = Certain();
    settings.owned = {kNoAds};
    Start(settings);
    store->InitiatePurchase("coins");
    bool restored = false;
    store->RestoreTransactions([&](bool) { restored = true; });
    // Detached with a dialog open and a restore under way, so both come to their end with no one
    // listening.
    store->Detach(listener);
    Run(10, 0.25);
    EXPECT_THAT(listener.Reports(), ElementsAre("OnInitialized"));
    // The restore's callback goes with the listener: it is not called, not even with false.
    EXPECT_FALSE(restored);
    // Bought with no one to acknowledge it: handed over at the next start.
    EXPECT_EQ(store->Counts().succeeded, 1);
    EXPECT_THAT(store->Unacknowledged(), ElementsAre("coins"));

    Recorder later(world);
    store->Initialize(later, kDefinitions);
    // Detached before the first step, so not even OnInitialized may arrive.
    store->Detach(later);
    Run(5, 0.25);
    EXPECT_THAT(later.heard, IsEmpty());
}

TEST_F(SimulatedStoreTest, TheSameSeedGivesTheSameOutcomesAndAForcedOneLeavesTheRestAsDrawn) {
    // Makes 60 purchases with a new store and returns one text for each: the transaction id if
    // bought, else the failure report. Equal lists therefore mean equal ids as well as equal
    // outcomes.
    auto run = [this](std::uint64_t seed, bool forceFirst) {
        SimulatedStoreSettings settings = Certain();
        // The shares add up to 1: 0.55 for a purchase and 0.15 for each of the three failures.
        settings.outcomes = {{PurchaseOutcome::Bought(), 0.55},
                             {Failed(PurchaseFailureReason::UserCancelled), 0.15},
                             {Failed(PurchaseFailureReason::PaymentDeclined), 0.15},
                             {Failed(PurchaseFailureReason::Unknown), 0.15}};
        Recorder recorder(world);
        store = std::make_unique<SimulatedStore>(world, settings, seed, world.Log("store"));
        store->Initialize(recorder, kDefinitions);
        Run(1, 0.25);
        if (forceFirst) store->ForceNextOutcome(Failed(PurchaseFailureReason::PaymentDeclined));
        std::vector<std::string> outcomes;
        for (int i = 0; i < 60; ++i) {
            store->InitiatePurchase("coins");
            // As long as one dialog, so each purchase has ended before the next is asked for and
            // none is refused as pending.
            Run(2, 0.25);
            const Heard& last = recorder.heard.back();
            outcomes.push_back(last.report == "ProcessPurchase coins"
                                   ? recorder.delivered.back().transactionId
                                   : last.report);
        }
        // The recorder is local to this lambda and the store refers to it, so the store has to go
        // first.
        store.reset();
        return outcomes;
    };
    const std::vector<std::string> first = run(7, false);
    EXPECT_EQ(run(7, false), first);
    EXPECT_NE(run(8, false), first);

    std::vector<std::string> forced = run(7, true);
    EXPECT_EQ(forced[0], "OnPurchaseFailed coins PaymentDeclined");
    // Everything after the forced purchase matches, ids included, so forcing an outcome does not
    // shift the later draws.
    EXPECT_EQ(std::vector<std::string>(forced.begin() + 1, forced.end()),
              std::vector<std::string>(first.begin() + 1, first.end()));

    // Every outcome turns up, and every purchase has a fresh transaction id.
    const std::set<std::string> kinds(first.begin(), first.end());
    for (const char* failure : {"UserCancelled", "PaymentDeclined", "Unknown"})
        EXPECT_TRUE(kinds.contains(std::string("OnPurchaseFailed coins ") + failure)) << failure;
    const auto bought = std::count_if(first.begin(), first.end(),
                                      [](const std::string& s) { return s.starts_with("GPA."); });
    // A share of 0.55 of 60 purchases would be about 33, so the bound of 20 leaves wide room for
    // what this seed happens to draw.
    EXPECT_GT(bought, 20);
    // The set merges equal texts: the failures shrink to their three reports, while each bought id
    // has to remain. A repeated id would make the set smaller than this sum.
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(bought) + 3);
}

TEST(SimulatedStoreSettingsTest, TheContentFileSellsTheNoAdsProductWithTheDefaults) {
    const LoadedStoreSettings loaded =
        LoadSimulatedStoreSettings(NEARMISS_SOURCE_DIR "/content/products.json");
    ASSERT_TRUE(loaded.settings) << loaded.error;
    // Only the products are set, so a file that gave any other member a value different from its
    // default would fail the comparison.
    SimulatedStoreSettings expected;
    expected.products = {kNoAdsProduct};
    EXPECT_EQ(*loaded.settings, expected);
    // Settings no one has touched must pass their own check, or a file that leaves members out
    // could be refused for a default.
    EXPECT_EQ(SimulatedStoreSettings{}.Problem(), "");
}

TEST(SimulatedStoreSettingsTest, MembersLeftOutKeepTheirDefaultsAndOutcomesReplaceTheTable) {
    TempDir dir;
    // The shares add up to 1 on their own: 0.5, 0.25 and 0.25. Outcomes the file does not name are
    // gone from the table and do not keep their default share.
    testing_support::WriteFile(dir / "store.json", R"({
        "selectedStore": "AppleAppStore",
        "products": [{"id": "coins", "type": "Consumable", "price": 0.99, "currency": "EUR",
                      "priceText": "0,99 €"}],
        "outcomes": {"UserCancelled": 0.5, "Success": 0.25, "Unknown": 0.25},
        "startFailure": "AppNotKnown",
        "restoreSucceeds": false,
        "handedOver": ["coins"]})");
    const LoadedStoreSettings loaded = LoadSimulatedStoreSettings(dir / "store.json");
    ASSERT_TRUE(loaded.settings) << loaded.error;
    SimulatedStoreSettings expected;
    expected.selectedStore = "AppleAppStore";
    expected.products = {{"coins", ProductType::Consumable, {}, 0.99, "EUR", "0,99 €"}};
    // In the order they are drawn, whatever the file's.
    expected.outcomes = {{PurchaseOutcome::Bought(), 0.25},
                         {Failed(PurchaseFailureReason::UserCancelled), 0.5},
                         {Failed(PurchaseFailureReason::Unknown), 0.25}};
    expected.startFailure = InitializationFailureReason::AppNotKnown;
    expected.restoreSucceeds = false;
    expected.handedOver = {"coins"};
    EXPECT_EQ(*loaded.settings, expected);
}

TEST(SimulatedStoreSettingsTest, ProblemNamesTheFirstUnusableValue) {
    struct Case {
        const char* name;
        // Changes one thing in settings that are otherwise valid, so the problem found can only
        // come from that change.
        void (*change)(SimulatedStoreSettings&);
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"negative delay", [](SimulatedStoreSettings& s) { s.purchaseDelay = -1; },
         "purchaseDelay is -1, not a time of 0 to 120 s"},
        {"endless delay", [](SimulatedStoreSettings& s) { s.restoreDelay = INFINITY; },
         "restoreDelay is inf, not a time of 0 to 120 s"},
        {"delay past the bound", [](SimulatedStoreSettings& s) { s.purchaseDelay = 1e308; },
         "purchaseDelay is 1e+308, not a time of 0 to 120 s"},
        {"share above 1", [](SimulatedStoreSettings& s) { s.outcomes[0].share = 1.5; },
         "outcomes.Success is 1.5, not between 0 and 1"},
        {"shares short of 1", [](SimulatedStoreSettings& s) { s.outcomes[0].share = 0.5; },
         "the outcomes' shares add up to 0.6, not 1"},
        {"outcome twice",
         [](SimulatedStoreSettings& s) {
             s.outcomes = {{Failed(PurchaseFailureReason::UserCancelled), 0.5},
                           {Failed(PurchaseFailureReason::UserCancelled), 0.5}};
         },
         "outcomes holds UserCancelled twice"},
        {"no store", [](SimulatedStoreSettings& s) { s.selectedStore.clear(); },
         "selectedStore is empty"},
        {"too long a store",
         [](SimulatedStoreSettings& s) { s.selectedStore.assign(kMaxSettingsTextBytes + 1, 's'); },
         "selectedStore is longer than 256 bytes"},
        {"no id", [](SimulatedStoreSettings& s) { s.products[1].id.clear(); },
         "products[1] has an empty id"},
        {"id twice", [](SimulatedStoreSettings& s) { s.products[1].id = kNoAds; },
         "products[1] has the id of products[0]"},
        {"too long an id",
         [](SimulatedStoreSettings& s) { s.products[1].id.assign(kMaxSettingsTextBytes + 1, 'c'); },
         "products[1].id is longer than 256 bytes"},
        {"too long a price text",
         [](SimulatedStoreSettings& s) {
             s.products[1].priceText.assign(kMaxSettingsTextBytes + 1, '$');
         },
         "products[1].priceText is longer than 256 bytes"},
        {"too long a store name",
         [](SimulatedStoreSettings& s) {
             s.products[0].storeIds = {{"noads", std::string(kMaxSettingsTextBytes + 1, 's')}};
         },
         "products[0].storeIds is longer than 256 bytes"},
        {"too many products",
         [](SimulatedStoreSettings& s) {
             // Fills the list up to 257 with copies of one product. Their ids are all the same,
             // yet the length is what gets reported, so that check comes before the one for
             // repeated ids.
             s.products.resize(kMaxSettingsListLength + 1, s.products[1]);
         },
         "products holds 257 items, more than 256"},
        {"negative price", [](SimulatedStoreSettings& s) { s.products[1].price = -1; },
         "products[1] costs -1, not a price"},
        {"bad currency", [](SimulatedStoreSettings& s) { s.products[1].currency = "usd"; },
         "products[1] has a currency that is not an ISO 4217 code"},
        {"two currencies", [](SimulatedStoreSettings& s) { s.products[1].currency = "EUR"; },
         "products[1] is priced in another currency than products[0]"},
        {"empty store id",
         [](SimulatedStoreSettings& s) {
             s.products[0].storeIds = {{"", "GooglePlay"}};
         },
         "products[0] has an empty store id or store name"},
        {"owned not sold", [](SimulatedStoreSettings& s) { s.owned = {"gems"}; },
         "owned[0] names no product"},
        {"owned consumable",
         [](SimulatedStoreSettings& s) {
             // The first entry is fine and the second is not, which shows that the message gives
             // the index of the entry at fault.
             s.owned = {kNoAds, "coins"};
         },
         "owned[1] names products[1], a consumable, which no one keeps"},
        {"handed over twice",
         [](SimulatedStoreSettings& s) {
             // Here the index in the message belongs to the product, which is second in the
             // catalogue, not to the place in handedOver.
             s.handedOver = {"coins", "coins"};
         },
         "handedOver names products[1] twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedStoreSettings settings = Certain();
        // Certain() has a single outcome, but the share cases need the default table. Its Success
        // share is 0.9 and the rest add up to 0.1, which is why lowering Success to 0.5 gives the
        // 0.6 in the message.
        settings.outcomes = SimulatedStoreSettings{}.outcomes;
        c.change(settings);
        EXPECT_EQ(settings.Problem(), c.problem);
    }
    // Owned and handed over at once is one purchase not yet acknowledged.
    SimulatedStoreSettings both = Certain();
    both.owned = both.handedOver = {kNoAds};
    EXPECT_EQ(both.Problem(), "");
}

// The line names the file and quotes none of it: the user may have named any.
TEST(SimulatedStoreSettingsTest, ABadFileIsRefusedWithOneLineThatNamesIt) {
    struct Case {
        const char* text;  // none: no file at all
        // Only a part of the expected line; several of these stop where the full message goes on
        // to list the names that are allowed.
        std::string problem;
    };
    const std::vector<Case> cases = {
        {nullptr, "cannot read"},
        {R"({"startDelay": )", "syntax error"},
        {"[]", "not an object of store settings"},
        {R"({"SECRET": 1})", "a member is none of the store settings (startDelay, "},
        {R"({"startDelay": "soon"})", "startDelay is not a number"},
        {R"({"selectedStore": 1})", "selectedStore is not a text"},
        {R"({"restoreSucceeds": 1})", "restoreSucceeds is not true or false"},
        {R"({"owned": "noads"})", "owned is not a list of product ids"},
        {R"({"handedOver": [1]})", "handedOver holds a value that is not a product id"},
        {R"({"startFailure": "Offline"})",
         "startFailure is neither null nor a start failure (PurchasingUnavailable, "
         "NoProductsAvailable, AppNotKnown)"},
        {R"({"outcomes": [0.9]})", "outcomes is not an object of shares by outcome"},
        {R"({"outcomes": {"SECRET": 1}})",
         "outcomes holds one that is neither Success nor a failure reason ("},
        {R"({"outcomes": {"Success": "all"}})", "outcomes.Success is not a number"},
        {R"({"outcomes": {"Success": 0.5}})", "the outcomes' shares add up to 0.5, not 1"},
        {R"({"products": {}})", "products is not a list"},
        {R"({"products": [1]})", "products[0] is not an object"},
        {R"({"products": [{"id": "a", "type": "Consumable", "currency": "USD",
             "priceText": "$1"}]})",
         "products[0] has no price"},
        {R"({"products": [{"id": "a", "type": "Gift", "price": 1, "currency": "USD",
             "priceText": "$1"}]})",
         "products[0].type is not a product type (Consumable, NonConsumable, Subscription)"},
        {R"({"products": [{"id": "a", "type": "Consumable", "price": "1", "currency": "USD",
             "priceText": "$1"}]})",
         "products[0].price is not a number"},
        {R"({"products": [{"id": 1, "type": "Consumable", "price": 1, "currency": "USD",
             "priceText": "$1"}]})",
         "products[0].id is not a text"},
        {R"({"products": [{"id": "a", "type": "Consumable", "price": 1, "currency": "USD",
             "priceText": "$1", "storeIds": {"SECRET": 3}}]})",
         "products[0].storeIds holds an id that is not a text"},
        {R"({"products": [{"id": "a", "type": "Consumable", "price": 1, "currency": "USD",
             "priceText": "$1", "SECRET": "a"}]})",
         "products[0] holds a member that is none of id, type, storeIds, price, currency, "
         "priceText"},
        {R"({"products": [{"id": "SECRET", "type": "Consumable", "price": 1, "currency": "usd",
             "priceText": "SECRET"}]})",
         "products[0] has a currency that is not an ISO 4217 code"},
        {R"({"owned": ["SECRET"]})", "owned[0] names no product"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        // A new folder in each round, so the case without a text finds no file left over from
        // another one.
        TempDir dir;
        const auto file = dir / "store.json";
        if (c.text) testing_support::WriteFile(file, c.text);
        const LoadedStoreSettings loaded = LoadSimulatedStoreSettings(file);
        // Settings and error exclude each other here: a refused file gives no half-filled settings
        // to work with.
        EXPECT_FALSE(loaded.settings);
        // The path is expected in its quoted form, the way the loader writes it, so characters
        // that need escaping in a path do not break the match.
        EXPECT_THAT(loaded.error, HasSubstr(engine::Quote(file.string())));
        EXPECT_THAT(loaded.error, HasSubstr(c.problem));
        // Some texts above span two lines, so this also shows that a line break in the file does
        // not reach the message.
        EXPECT_EQ(loaded.error.find('\n'), std::string::npos);
        // Cases put this marker in member names, ids, price texts and outcomes. The message may
        // say where the trouble is, by index or known member name, but must not repeat what stands
        // there.
        EXPECT_EQ(loaded.error.find("SECRET"), std::string::npos);
    }
}

}  // namespace
}  // namespace platform
