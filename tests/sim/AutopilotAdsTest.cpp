/*
 * Plays the game from its boot scene with an autopilot and a simulated ad network, and checks what
 * the player does around ads: closing interstitials, taking videos for money, upgrades or a car,
 * and buying no-ads. A profile sets the chance under test to 0 or 1, so the choice does not hang
 * on the seed. The world then plays until a later level loads, and the test reads the outcome from
 * the recorded actions, the events and the saved progress.
 */
#include "engine/Time.h"
#include "sim/Autopilot.h"

#include "AdPlayed.h"
#include "game/ads/PurchaseEvents.h"
#include "game/level/UiHandler.h"
#include "game/state/ProgressKeys.h"
#include "platform/simulated/SimulatedAdNetwork.h"
#include "sim/PlayerProfile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace keys = game::keys;

using sim_testing::AdPlayed;
using sim_testing::Dependable;
using sim_testing::Never;

TEST(AutopilotAdsTest, AnInterstitialIsClosedOnceItsLengthHasPassed) {
    AdPlayed t(Never(), Dependable());
    // Level index 1 is build index 3, so this holds only once the first level is won and its win
    // screen left.
    ASSERT_TRUE(t.UntilLevelIndex(1));
    // The prefix takes in clicks, closes and direct calls alike, so a button the autopilot had to
    // call itself would break the match.
    EXPECT_THAT(t.Actions("c"),
                ElementsAre("click \"Win\" ShowInterstitialButton", "close interstitial"));
    EXPECT_EQ(t.network->Counts(platform::AdFormat::Interstitial).shows, 1);
    EXPECT_EQ(t.world.Time().TimeScale(), 1.0f);
    EXPECT_THAT(t.Complaints(), IsEmpty());
}

TEST(AutopilotAdsTest, TheWinScreensMoneyClaimPaysAndGoesOn) {
    sim::PlayerProfile profile = Never();
    profile.cashVideoChance = 1;
    AdPlayed t(profile, Dependable());
    ASSERT_TRUE(t.UntilLevelIndex(1));
    // The claim is the only click: once the video has paid, the game goes on without the screen's
    // own button.
    EXPECT_THAT(t.Actions("click"), ElementsAre("click \"Win\" CashVideo"));
    // The first level's 25, and twice that from the video.
    EXPECT_FLOAT_EQ(t.saved.GetFloat(keys::kMoney), 75.0f);
    EXPECT_THAT(t.Events(), Contains("rw_claim3xSuccess"));
    EXPECT_EQ(t.pilot.Counts().videosTried, 1);
}

TEST(AutopilotAdsTest, AVideoThatNeverShowsFallsBackToTheScreensOwnButton) {
    sim::PlayerProfile profile = Never();
    profile.cashVideoChance = 1;
    // A fill share of 0 means no ad ever loads, so the video button is pressed in vain.
    AdPlayed t(profile, Dependable(0));
    ASSERT_TRUE(t.UntilLevelIndex(1));
    EXPECT_THAT(t.Actions("click"),
                ElementsAre("click \"Win\" CashVideo", "click \"Win\" ShowInterstitialButton"));
    EXPECT_THAT(t.Events(), Contains("rw_claim3xClick"));
    // Only the level's own 25; the 50 that a watched video adds must be absent.
    EXPECT_FLOAT_EQ(t.saved.GetFloat(keys::kMoney), 25.0f);
    EXPECT_THAT(t.Complaints(), IsEmpty());
}

TEST(AutopilotAdsTest, AnUpgradeVideoIsAskedForOncePerLevel) {
    sim::PlayerProfile profile = Never();
    profile.upgradeVideoChance = 1;
    // Past the ad manager's start, so the first level's video shows too.
    profile.startPauseMin = profile.startPauseMax = 2;
    AdPlayed t(profile, Dependable());
    ASSERT_TRUE(t.UntilLevelIndex(2));
    // One click for each of the two levels played; a reloaded level that asked again would add a
    // third.
    const auto upgrades = t.Actions("click \"Start\"");
    ASSERT_EQ(upgrades.size(), 2u);
    // A granted start-level or income upgrade reloads the level, which is not asked again.
    EXPECT_EQ(t.Actions("level \"Level 02\"").size(),
              upgrades[0].ends_with("NearMissVideo") ? 1u : 2u)
        << upgrades[0];
    EXPECT_EQ(t.pilot.Counts().videosTried, 2);
    EXPECT_THAT(t.Complaints(), IsEmpty());
}

TEST(AutopilotAdsTest, TheCarOfferIsClaimedOrDeclinedByItsChance) {
    for (double chance : {0.0, 1.0}) {
        SCOPED_TRACE(chance);
        sim::PlayerProfile profile = Never();
        profile.offerVideoChance = chance;
        AdPlayed t(profile, Dependable());
        // The third level offers a car.
        t.prefs->SetInt(keys::kCLevel, 2);
        ASSERT_TRUE(t.UntilLevelIndex(3));
        EXPECT_THAT(
            t.Actions("click \"Offer\""),
            ElementsAre(chance > 0 ? "click \"Offer\" OfferVideo" : "click \"Offer\" CloseOffer"));
        EXPECT_FLOAT_EQ(t.saved.GetFloat(keys::kNonButtonStartLevel), chance > 0 ? 3.0f : 0.0f);
        EXPECT_THAT(t.Complaints(), IsEmpty());
    }
}

TEST(AutopilotAdsTest, AfterAnInterstitialThePlayerMayBuyNoAdsOrCancelIt) {
    for (double cancel : {0.0, 1.0}) {
        SCOPED_TRACE(cancel);
        sim::PlayerProfile profile = Never();
        profile.noAdsChance = 1;
        profile.purchaseCancelChance = cancel;
        AdPlayed t(profile, Dependable());
        // Declared before the connection whose handler writes to it, so that the flag outlives the
        // handler.
        bool ended = false;
        auto results =
            StudioQuillon::IAPSystem::PurchaseEvents::Of(t.world).purchaseResult.ConnectScoped(
                [&](const StudioQuillon::IAPSystem::PurchaseResult&) { ended = true; });
        ASSERT_TRUE(t.UntilLevelIndex(2));
        // The service answers the purchase check in real time, however fast the frames go.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Each pass plays 0.1 seconds of game time and then sleeps a real millisecond, which gives
        // the service time to answer. An answer that takes 50 ms costs at most about 50 passes, or
        // 5 seconds of play.
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            t.Play(0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(ended);
        // While the answer is on its way the game goes on, and a later interstitial may bring
        // another press.
        const auto buys = t.Actions("buy");
        ASSERT_FALSE(buys.empty());
        EXPECT_EQ(buys.front(), cancel > 0 ? "buy no-ads, then cancel" : "buy no-ads");
        EXPECT_EQ(t.saved.GetInt(keys::kIapNoads), cancel > 0 ? 0 : 1);
        EXPECT_THAT(t.Events(), Contains(cancel > 0 ? "iap_payment_failed" : "iap_item_purchased"));
        // With the token of the level's buy button.
        std::vector<std::string> attributed;
        for (const auto& event : t.host.attribution->RevenueEvents())
            attributed.push_back(event.token);
        // Comparing the whole list also catches a purchase reported twice, and any revenue
        // reported for a cancelled one.
        EXPECT_EQ(attributed,
                  cancel > 0 ? std::vector<std::string>{} : std::vector<std::string>{"n7q2ad"});
    }
}

}  // namespace
