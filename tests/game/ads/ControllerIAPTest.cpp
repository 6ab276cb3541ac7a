/*
 * Drives a ControllerIAP through a scripted store inside a PurchaseWorld, from the start of the
 * library to a restore, and checks each place where the outcome shows: the store's calls, the
 * queued "iap_" events, the attribution revenue, the saved no-ads value, the test-mode record and
 * the announced lines in `said`. A usual case opens the scene, reports the store ready, presses a
 * buy button, answers the held question whether the player is barred, and only then lets the store
 * deliver or fail. That order is needed because a purchase reaches the store only after the
 * answer. CaptureCallbacks swaps the scene listener's callbacks for the test's own lists, so it
 * runs before the press whose outcome those lists are to show.
 */
#include "PurchaseWorld.h"

#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/WorldInstance.h"
#include "game/services/analytics/VelmoraState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::PurchaseFailureReason;
using platform::PurchaseProcessingResult;
using StudioQuillon::IAPSystem::ControllerIAP;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::PurchaseWorld;

// The two ids also stand written out in expected texts below, as noads_zavozizeror and coins_100,
// so changing a constant breaks those literals too.
constexpr const char* kNoAds = PurchaseWorld::kNoAds;
constexpr const char* kCoins = PurchaseWorld::kCoins;

// The path must name an object with a Text on or below it, since the result of the lookup is used
// unchecked.
std::string Text(PurchaseWorld& t, std::string_view path) {
    return t.Object(path).GetComponentInChildren<engine::Text>(true)->text;
}

// Start and readiness are two steps: opening only hands the catalogue to the store, and IsReady
// stays false until the store reports back.
TEST(ControllerIAPTest, StartsTheLibraryWithTheCatalogueAndPricesTheButtonsOnceReady) {
    PurchaseWorld t;
    // Set before the scene opens, so that the first ready report already finds the product
    // unavailable and leaves its label empty.
    t.store->products[0].availableToPurchase = false;
    ControllerIAP& controller = t.Open();
    EXPECT_THAT(t.store->calls, ElementsAre("Initialize 2"));
    EXPECT_EQ(t.store->listener, &controller);
    // The product without an id is left out; store ids go as the catalogue has them.
    ASSERT_EQ(t.store->initialized.size(), 2u);
    EXPECT_EQ(t.store->initialized[0], t.store->catalogue[0]);
    EXPECT_EQ(t.store->initialized[1].id, kCoins);
    EXPECT_FALSE(controller.IsReady());

    t.store->Ready();
    EXPECT_TRUE(controller.IsReady());
    // Not available to purchase: no price.
    EXPECT_EQ(Text(t, "Canvas/Start/Buy/Price"), "");
    t.store->products[0].availableToPurchase = true;
    // Called by hand as a second ready report. Prices are written at each report, so the label now
    // fills without another start of the library.
    controller.OnInitialized();
    EXPECT_EQ(Text(t, "Canvas/Start/Buy/Price"), "$1.99");

    // The button reaches the controller.
    t.PressBuy();
    // The number behind an event name is the current level. No level was set here, hence -1; the
    // bought-purchase case below sets 5 and gets 5.
    EXPECT_THAT(t.Iap(), ElementsAre("iap_item_tapped -1"));
    // The no-ads product is reported under this short name, while other products go by their store
    // id, as the coins case shows.
    EXPECT_EQ(t.Event("iap_item_tapped")["value_string1"], "noads");
}

// One device to open the scene on, with the state the restore button must then have.
struct RestoreButtonCase {
    const char* name;
    platform::RuntimePlatform platform;
    bool testMode;
    bool shown;
};

// The test setting decides only on Android: off hides the button, on shows it. On iPhone the
// button shows with either setting.
TEST(ControllerIAPTest, TheRestoreButtonShowsOnlyInTestModeOnAndroid) {
    using platform::RuntimePlatform;
    const RestoreButtonCase cases[] = {
        {"Android", RuntimePlatform::Android, false, false},
        {"Android in test mode", RuntimePlatform::Android, true, true},
        {"iPhone", RuntimePlatform::IPhonePlayer, false, true},
        {"iPhone with the test setting", RuntimePlatform::IPhonePlayer, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseWorld t(c.testMode);
        // Changed before the scene opens, so the platform is already right when the button's
        // visibility is settled.
        t.host.device->MutableProfile().platform = c.platform;
        t.OpenReady();
        EXPECT_EQ(t.Object("Canvas/Start/Restore").ActiveSelf(), c.shown);
    }
}

// The next scene brings a controller of its own, which must give way without touching the store.
// If the copy started the library again or detached on its way out, the kept controller would lose
// the store's answers.
TEST(ControllerIAPTest, TheControllerLivesAcrossSceneLoadsAndALaterCopyRemovesItself) {
    PurchaseWorld t;
    ControllerIAP& controller = t.OpenReady();
    t.LoadNextLevel();
    EXPECT_EQ(ControllerIAP::Instance(), &controller);
    EXPECT_TRUE(t.world.Objects().Find("IAP"));
    EXPECT_FALSE(t.world.Objects().Find("IAP copy"));
    EXPECT_EQ(t.store->Count("Initialize 2"), 1);
    EXPECT_EQ(t.store->Count("Detach"), 0);
    EXPECT_EQ(t.store->listener, &controller);

    // The new scene's buy button wired itself and got its price from the kept controller.
    EXPECT_EQ(Text(t, "Canvas/Start/Buy/Price"), "$1.99");
    t.PressBuy();
    EXPECT_THAT(t.Iap(), ElementsAre("iap_item_tapped -1"));
    t.http->AnswerBarred(false);
    EXPECT_EQ(t.store->Count(std::string("InitiatePurchase ") + kNoAds), 1);
}

// One reason why a press does not become a purchase. `reason` is expected both in the announced
// line and in the event, `tapped` tells whether the press still counted as a tap, and an empty
// `logged` skips the log check.
struct PressFailureCase {
    const char* name;
    const char* product;
    const char* reason;
    bool tapped;
    // The store knew the product, so its price goes with the failure.
    bool priced;
    const char* logged;
};

// The cases stop at different points. Offline is refused before the tap is counted, an unready
// library or unknown product right after it, and a barred player when the answer arrives. Without
// an analytics core nobody can be asked, so the press is refused as banned at once.
TEST(ControllerIAPTest, APurchaseThatCannotStartSendsOnePaymentFailure) {
    const PressFailureCase cases[] = {
        {"offline", kNoAds, "InternetNotReachable", false, true, ""},
        {"before the library is ready", kNoAds, "PurchasingUnavailable", true, false,
         "was pressed before the purchase library was ready"},
        {"an unknown product", "coins_999", "ProductIdNotFound", true, false,
         "No product has id coins_999"},
        {"barred", kNoAds, "IAP Banned", true, true, ""},
        {"without an analytics core", kNoAds, "IAP Banned", true, true,
         "no analytics core to ask whether purchases are allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        PurchaseWorld t;
        ControllerIAP& controller = t.Open(name != "without an analytics core");
        t.CaptureCallbacks();
        if (name != "before the library is ready") t.store->Ready();
        // The connection drops only after the library is ready, so the price is already known:
        // this case ends in "1.99 USD", the one before readiness in " 0 ".
        if (name == "offline")
            t.host.device->MutableProfile().reachability = platform::Reachability::NotReachable;
        controller.PurchaseButtonClick(c.product);
        if (name == "barred") t.http->AnswerBarred(true);

        // The single call is the library's start from Open; an InitiatePurchase would make it two.
        EXPECT_EQ(t.store->calls.size(), 1u) << "the store is asked nothing";
        EXPECT_FALSE(controller.PurchaseInProgress());
        // Without a core there is no queue to read: the failure shows on the purchase events.
        EXPECT_EQ(t.said.back(),
                  std::string(c.product) + " " + c.reason + (c.priced ? " 1.99 USD" : " 0 "));
        if (std::string(c.logged).size()) {
            EXPECT_TRUE(t.log->Contains(c.logged));
        }
        // Only a ban reaches the failure callback. The other refusals show in the events and in
        // `said` but leave t.failed empty.
        const bool banned = std::string(c.reason) == "IAP Banned";
        EXPECT_EQ(t.failed,
                  banned ? std::vector<std::string>{c.product} : std::vector<std::string>{});
        if (name == "without an analytics core") continue;
        std::vector<std::string> expected;
        if (c.tapped) expected.push_back("iap_item_tapped -1");
        expected.push_back("iap_payment_failed -1");
        EXPECT_EQ(t.Iap(), expected);
        const auto failure = t.Event("iap_payment_failed");
        EXPECT_EQ(failure["key_string1"], "failure_reason");
        EXPECT_EQ(failure["value_string1"], c.reason);
        EXPECT_EQ(failure["key_string2"], "item_name");
        // An id missing from the catalogue has no short name, so it is reported as it was given.
        EXPECT_EQ(failure["value_string2"], name == "an unknown product" ? "coins_999" : "noads");
    }
}

// The purchase is pending from the press itself, not from the call to the store, which closes the
// gap while the barred question is still open.
TEST(ControllerIAPTest, APressIsPendingAtOnceAndPressesUntilItEndsAreIgnored) {
    PurchaseWorld t;
    ControllerIAP& controller = t.OpenReady();
    for (int press = 0; press < 3; ++press) t.PressBuy();
    EXPECT_TRUE(controller.PurchaseInProgress());
    // One held request for three presses: the second and third never get as far as asking.
    EXPECT_EQ(t.http->held.size(), 1u);
    EXPECT_THAT(t.Iap(), ElementsAre("iap_item_tapped -1"));

    t.http->AnswerBarred(false);
    t.PressBuy();
    // The press after the answer adds no second InitiatePurchase, as the first purchase has not
    // been delivered yet.
    EXPECT_THAT(t.store->calls, ElementsAre("Initialize 2", "InitiatePurchase noads_zavozizeror"));
    EXPECT_EQ(t.store->Deliver(kNoAds), PurchaseProcessingResult::Complete);
    EXPECT_FALSE(controller.PurchaseInProgress());

    // Ended: the next press asks again.
    t.PressBuy();
    // The first request has been answered and is no longer held, so the one counted here is new.
    EXPECT_EQ(t.http->held.size(), 1u);
    // Four presses before the delivery give one plain line and three ignored ones; the fifth,
    // after it, is plain again.
    EXPECT_THAT(
        t.said,
        ElementsAre("pressed noads_zavozizeror", "pressed noads_zavozizeror ignored",
                    "pressed noads_zavozizeror ignored", "pressed noads_zavozizeror ignored",
                    "noads_zavozizeror purchased 1.99 USD applied", "pressed noads_zavozizeror"));
}

TEST(ControllerIAPTest, ABoughtPurchaseIsAttributedReportedAndApplied) {
    PurchaseWorld t;
    t.OpenReady();
    // Set before the press, so the tap and the purchase both carry level 5.
    VelmoraSDK::VelmoraState::Of(t.world).monitoring.SetCurrentLevel(5);
    t.CaptureCallbacks();

    t.PressBuy();
    t.http->AnswerBarred(false);
    EXPECT_EQ(t.store->Deliver(kNoAds, "GPA.42"), PurchaseProcessingResult::Complete);

    // The price and currency come from the store's product, the last field is the transaction id
    // given to Deliver, and the first is the buy button's token.
    EXPECT_THAT(t.host.attribution->RevenueEvents(),
                ElementsAre(platform::TrackedRevenueEvent{"tokiap", 1.99, "USD", "GPA.42"}));
    EXPECT_THAT(t.Iap(), ElementsAre("iap_item_tapped 5", "iap_item_purchased 5"));
    const auto purchased = t.Event("iap_item_purchased");
    EXPECT_EQ(purchased["value_string1"], "noads");
    EXPECT_EQ(purchased["key_int1"], "revenue");
    // Revenue goes out as a whole number with the decimals cut: 1.99 becomes 1, and the 0.99 of
    // the coins case becomes 0.
    EXPECT_EQ(purchased["value_int1"], 1);
    EXPECT_EQ(purchased["custom_data"], "USD");
    EXPECT_THAT(t.applied, ElementsAre(kNoAds));
    // The listener's callbacks are captured here, so this value was written by the controller.
    EXPECT_EQ(t.NoAds(), 1);
}

// The store may deliver once the player has gone on to a scene without the button.
TEST(ControllerIAPTest, APurchaseDeliveredAwayFromItsButtonIsAttributedWithThatButtonsToken) {
    PurchaseWorld t;
    t.OpenReady();
    t.PressBuy();
    t.http->AnswerBarred(false);
    t.world.Scenes().LoadScene(3);
    t.world.Step(0.01f);
    // Confirms the premise: with a buy button still in the scene, the token could be read from it
    // and the test would prove nothing about keeping it.
    ASSERT_FALSE(t.world.Objects().FindObjectOfType<StudioQuillon::IAPSystem::IapObject>(true));
    EXPECT_EQ(t.store->Deliver(kNoAds, "GPA.43"), PurchaseProcessingResult::Complete);
    EXPECT_THAT(t.host.attribution->RevenueEvents(),
                ElementsAre(platform::TrackedRevenueEvent{"tokiap", 1.99, "USD", "GPA.43"}));
    EXPECT_FALSE(t.log->Contains("not attributed"));
}

// Attribution needs the token of a buy button. Without one the player still gets the purchase and
// the event still goes out; only the revenue report is left out, with one log line.
TEST(ControllerIAPTest, APurchaseWithoutABuyButtonIsAppliedAndReportedWithoutAttribution) {
    PurchaseWorld t;
    t.OpenReady();
    t.CaptureCallbacks();
    t.Buy(kCoins);
    EXPECT_EQ(t.store->Deliver(kCoins), PurchaseProcessingResult::Complete);
    EXPECT_TRUE(t.host.attribution->RevenueEvents().Empty());
    EXPECT_EQ(t.log->Count("no buy button of \"coins_100\" met in this run has an attribution "
                           "token: its purchase is not attributed"),
              1);
    EXPECT_THAT(t.Iap(), ElementsAre("iap_item_tapped -1", "iap_item_purchased -1"));
    // Not a no-ads product: named by its id, and nothing stored for it.
    EXPECT_EQ(t.Event("iap_item_purchased")["value_string1"], kCoins);
    EXPECT_EQ(t.Event("iap_item_purchased")["value_int1"], 0);
    EXPECT_THAT(t.applied, ElementsAre(kCoins));
    EXPECT_EQ(t.NoAds(), 0);
}

TEST(ControllerIAPTest, AStoreFailureIsReportedByItsReasonAndEndsThePurchase) {
    PurchaseWorld t;
    ControllerIAP& controller = t.OpenReady();
    t.CaptureCallbacks();
    t.PressBuy();
    t.http->AnswerBarred(false);
    // This failure comes after the store has accepted the request, and unlike most refused presses
    // it does reach the failure callback. The reason goes out as the name of the enum value.
    t.store->Fail(kNoAds, PurchaseFailureReason::UserCancelled);
    EXPECT_FALSE(controller.PurchaseInProgress());
    EXPECT_THAT(t.failed, ElementsAre(kNoAds));
    EXPECT_EQ(t.Event("iap_payment_failed")["value_string1"], "UserCancelled");
    EXPECT_EQ(t.said.back(), "noads_zavozizeror UserCancelled 1.99 USD");
    EXPECT_EQ(t.NoAds(), 0);
}

// Complete lets the store forget the purchase, so the no-ads value has to be saved before that
// answer is given.
TEST(ControllerIAPTest, TheNoAdsProductIsStoredBeforeTheStoreHearsComplete) {
    {
        // No listener: the controller's own store is what the store's "complete" rests on.
        PurchaseWorld t;
        ControllerIAP& controller = t.OpenReady();
        // An empty callback counts as nothing to do, not as a failure, so the delivery still ends
        // in Complete.
        controller.IAPPurchaseSuccessCallback = nullptr;
        t.Buy(kNoAds);
        EXPECT_EQ(t.store->Deliver(kNoAds), PurchaseProcessingResult::Complete);
        EXPECT_EQ(t.NoAds(), 1);
    }

    // A handler that throws: stored all the same, and the store keeps the purchase to hand
    // it over again.
    PurchaseWorld u;
    ControllerIAP& second = u.OpenReady();
    second.IAPPurchaseSuccessCallback = [](std::string_view) {
        throw std::runtime_error("the banner is stuck");
    };
    u.Buy(kNoAds);
    EXPECT_EQ(u.store->Deliver(kNoAds), PurchaseProcessingResult::Pending);
    EXPECT_EQ(u.NoAds(), 1);
    // The purchase ends in spite of the exception; otherwise every later press would be ignored.
    EXPECT_FALSE(second.PurchaseInProgress());
    EXPECT_TRUE(u.log->Contains("the banner is stuck"));
    // The line lacks the closing "applied" that a purchase gets when its handler returns normally.
    EXPECT_EQ(u.said.back(), "noads_zavozizeror purchased 1.99 USD");
}

// A delivery that no press asked for counts as restored, not as purchased, and brings no revenue
// report. Live it takes effect at once; in test mode the id only goes into the record and waits
// for a restore.
TEST(ControllerIAPTest, APurchaseHandedOverWithoutAPressIsAppliedOrInTestModeRecordedOnce) {
    for (const bool testMode : {false, true}) {
        SCOPED_TRACE(testMode ? "test mode" : "live");
        PurchaseWorld t(testMode);
        t.OpenReady();
        EXPECT_EQ(t.store->Deliver(kNoAds), PurchaseProcessingResult::Complete);
        EXPECT_EQ(t.store->Deliver(kCoins), PurchaseProcessingResult::Complete);
        // Handed over again at the next start.
        EXPECT_EQ(t.store->Deliver(kNoAds), PurchaseProcessingResult::Complete);
        EXPECT_THAT(t.Iap(), ElementsAre("iap_item_restored -1", "iap_item_restored -1",
                                         "iap_item_restored -1"));
        EXPECT_TRUE(t.host.attribution->RevenueEvents().Empty());
        // Three deliveries leave two ids, in order of first arrival, because the repeated no-ads
        // id is already in the record.
        EXPECT_EQ(t.Record(), testMode ? "noads_zavozizeror,coins_100" : "");
        EXPECT_EQ(t.NoAds(), testMode ? 0 : 1);
    }
}

TEST(ControllerIAPTest, TestModeIsReadAtEachUse) {
    PurchaseWorld t(false);
    t.OpenReady();
    // Switched on after the controller has started: a setting read once at the start would apply
    // the next delivery instead of recording it.
    t.SetTestMode(true);
    t.store->Deliver(kNoAds);
    EXPECT_EQ(t.Record(), kNoAds);
    EXPECT_EQ(t.NoAds(), 0);
    // Only an Android build has a test mode.
    t.host.device->MutableProfile().platform = platform::RuntimePlatform::IPhonePlayer;
    // The test setting is still on, but off Android it has no effect, so the same delivery is now
    // applied.
    t.store->Deliver(kNoAds);
    EXPECT_EQ(t.NoAds(), 1);
}

TEST(ControllerIAPTest, ARestoreAppliesWhatTheStoreFindsAndTheRecordThenEmptiesIt) {
    PurchaseWorld t(true);
    ControllerIAP& controller = t.OpenReady();
    // Fills the record first, so that the restore has something to take from it besides what the
    // store finds.
    t.store->Deliver(kNoAds);
    ASSERT_EQ(t.Record(), kNoAds);
    t.CaptureCallbacks();

    t.Object("Canvas/Start/Restore").GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(controller.IsRestoring());
    EXPECT_EQ(t.store->Count("RestoreTransactions"), 1);
    // What the restore finds is applied at once, whatever test mode says.
    EXPECT_EQ(t.store->Deliver(kCoins), PurchaseProcessingResult::Complete);
    t.store->FinishRestore(true);

    EXPECT_FALSE(controller.IsRestoring());
    // The coins come first because they are applied on delivery; the recorded no-ads follows when
    // the store reports the restore finished.
    EXPECT_THAT(t.restored, ElementsAre(kCoins, kNoAds));
    EXPECT_EQ(t.Record(), "");
    // Stored by the controller: the listener's callbacks are taken.
    EXPECT_EQ(t.NoAds(), 1);
    // The first event belongs to the delivery that was only recorded, the second to the coins, and
    // the last to the restore as a whole. Applying the recorded id sends no item event of its own.
    EXPECT_THAT(t.Iap(), ElementsAre("iap_item_restored -1", "iap_item_restored -1",
                                     "iap_purchase_restored -1"));
    EXPECT_THAT(t.said, ElementsAre("noads_zavozizeror restored 1.99 USD", "restore started []",
                                    "coins_100 restored 0.99 USD applied",
                                    "restore succeeded [noads_zavozizeror]"));

    // Over: a purchase is a purchase again.
    t.Buy(kNoAds);
    t.store->Deliver(kNoAds);
    EXPECT_EQ(t.Iap().back(), "iap_item_purchased -1");
}

// In test mode the record is all that remains of the delivery, so a failed restore must leave it
// for the next try.
TEST(ControllerIAPTest, AFailedRestoreKeepsTheRecordAndEndsTheRestore) {
    PurchaseWorld t(true);
    ControllerIAP& controller = t.OpenReady();
    t.store->Deliver(kNoAds);
    controller.OnClickRestoreButton();
    t.store->FinishRestore(false);
    EXPECT_FALSE(controller.IsRestoring());
    EXPECT_EQ(t.Iap().back(), "iap_purchase_restore_failed -1");
    EXPECT_EQ(t.Record(), kNoAds);
    EXPECT_EQ(t.NoAds(), 0);
}

TEST(ControllerIAPTest, ARestoreThatNeverFinishesFailsAfterItsTimeLimitOnTheUnscaledClock) {
    PurchaseWorld t(true);
    ControllerIAP& controller = t.OpenReady();
    t.store->Deliver(kNoAds);
    controller.OnClickRestoreButton();
    // An interstitial holds the game clock; the limit counts on.
    t.world.Time().SetTimeScale(0);
    // With the limit at 30 s this stops at 29.5, still restoring; the further second makes 30.5
    // and ends it.
    t.Run(controller.restoreTimeLimit - 0.5);
    EXPECT_TRUE(controller.IsRestoring());
    t.Run(1);
    EXPECT_FALSE(controller.IsRestoring());
    EXPECT_EQ(t.Iap().back(), "iap_purchase_restore_failed -1");
    EXPECT_TRUE(t.log->Contains("the restore did not finish within 30 s"));
    EXPECT_EQ(t.said.back(), "restore timed out []");

    // The store's late answer changes nothing; the next press restores again.
    t.store->FinishRestore(true);
    EXPECT_EQ(t.Iap().back(), "iap_purchase_restore_failed -1");
    EXPECT_EQ(t.Record(), kNoAds);
    // Shows that the timeout really released the restore: the request reaches the store a second
    // time, and its success empties the record that the first one left.
    controller.OnClickRestoreButton();
    EXPECT_EQ(t.store->Count("RestoreTransactions"), 2);
    t.store->FinishRestore(true);
    EXPECT_EQ(t.Record(), "");
}

// A restore press needs test mode, the Google Play store and Android together; each row breaks one
// of the three and keeps the other two.
struct IdleRestoreCase {
    const char* name;
    bool testMode;
    const char* selectedStore;
    platform::RuntimePlatform platform;
};

TEST(ControllerIAPTest, ARestorePressOutsideTestModeOnGooglePlayDoesNothing) {
    using platform::RuntimePlatform;
    const IdleRestoreCase cases[] = {
        {"test mode off", false, "GooglePlay", RuntimePlatform::Android},
        {"another store", true, "AppleAppStore", RuntimePlatform::Android},
        {"not Android", true, "GooglePlay", RuntimePlatform::IPhonePlayer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseWorld t(c.testMode);
        t.store->selectedStore = c.selectedStore;
        t.host.device->MutableProfile().platform = c.platform;
        ControllerIAP& controller = t.OpenReady();
        // Called directly instead of through the button, which is hidden in the row with test mode
        // off.
        controller.OnClickRestoreButton();
        EXPECT_FALSE(controller.IsRestoring());
        EXPECT_EQ(t.store->Count("RestoreTransactions"), 0);
        EXPECT_THAT(t.said, IsEmpty());
    }
}

// `logged` is the hint expected besides the general failure line, with an empty text skipping that
// check; `failure` is the reason sent with the event.
struct InitFailureCase {
    platform::InitializationFailureReason reason;
    const char* logged;
    const char* failure;
};

// Log and event do not always match: AppNotKnown has a hint of its own in the log but is reported
// as "Unknown", the same as the unlisted value 7.
TEST(ControllerIAPTest, ALibraryThatCannotStartIsLoggedAndReportedByItsReason) {
    using Reason = platform::InitializationFailureReason;
    const InitFailureCase cases[] = {
        {Reason::PurchasingUnavailable, "IAP_____Billing disabled!", "Billing disabled"},
        {Reason::NoProductsAvailable, "IAP_____No products available for purchase!",
         "No products available for purchase"},
        {Reason::AppNotKnown,
         "IAP_____Is your App correctly uploaded on the relevant publisher console?", "Unknown"},
        {static_cast<Reason>(7), "", "Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        PurchaseWorld t;
        ControllerIAP& controller = t.Open();
        controller.OnInitializeFailed(c.reason);
        EXPECT_TRUE(t.log->Contains("IAP_____Billing failed to initialize!"));
        if (*c.logged) {
            EXPECT_TRUE(t.log->Contains(c.logged));
        }
        EXPECT_THAT(t.Iap(), ElementsAre("iap_initialize_failed -1"));
        EXPECT_EQ(t.Event("iap_initialize_failed")["value_string1"], c.failure);
        // Never ready: a press says purchasing is unavailable.
        controller.PurchaseButtonClick(kNoAds);
        EXPECT_EQ(t.Event("iap_payment_failed")["value_string1"], "PurchasingUnavailable");
    }
}

}  // namespace
