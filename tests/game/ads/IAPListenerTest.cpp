/*
 * Checks what the IAPListener does to the screen once the controller hands it a bought or restored
 * product: the banner is destroyed, the no-banner layout is shown and the no-ads button is hidden.
 * ListenerWorld adds the ad facade over a scripted network to the purchase scene, so that the
 * removal of the banner can be counted as a network call. The saved no-ads value is checked beside
 * the screen, because the controller stores it even when no listener answers.
 */
#include "PurchaseWorld.h"
#include "engine/ServiceRegistry.h"
#include "support/ScriptedAdNetwork.h"

#include "game/ads/AdMarkers.h"
#include "game/ads/QNAdvertisementManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using platform::PurchaseProcessingResult;
using StudioQuillon::IAPSystem::ControllerIAP;
using StudioQuillon::IAPSystem::IAPListener;
using testing_support::PurchaseWorld;

constexpr const char* kNoAds = PurchaseWorld::kNoAds;
constexpr const char* kCoins = PurchaseWorld::kCoins;

// A network whose banner cannot be removed.
struct StuckBanner : testing_support::ScriptedAdNetwork {
    // Throwing here makes one screen step fail while the others can still be checked.
    void DestroyBanner() override { throw std::runtime_error("the banner view is gone"); }
};

// The purchase scene with the ad facade over a scripted network.
struct ListenerWorld : PurchaseWorld {
    // The network is registered before the scene opens and before the facade is added, so both
    // find the scripted one.
    explicit ListenerWorld(bool testMode = false,
                           std::shared_ptr<testing_support::ScriptedAdNetwork> ads =
                               std::make_shared<testing_support::ScriptedAdNetwork>())
        : PurchaseWorld(testMode), network(std::move(ads)) {
        world.Services().Provide<platform::AdNetwork>(network);
        OpenReady();
        world.CreateObject("Facade")
            .AddComponent<QuillonGames::Advertisements::QNAdvertisementManager>();
    }

    // Hiding is done by scaling the button to zero, so its active flag would not tell.
    bool ButtonHidden() {
        return Object("Level/NoAds").Transform().LocalScale() == engine::Vector3::Zero();
    }
    bool NoBannerLayout() {
        return !Object("Level/BannerBack").ActiveSelf() && Object("Level/NoAdsBack").ActiveSelf();
    }

    std::shared_ptr<testing_support::ScriptedAdNetwork> network;
};

struct EffectCase {
    const char* name;
    const char* product;
    bool restore;
    bool effect;
};

// The first two rows reach the same end by different ways; the coins row shows that the effect
// depends on the product.
TEST(IAPListenerTest, ANoAdsPurchaseOrRestoreRemovesTheAdsFromTheScreenAtOnce) {
    const EffectCase cases[] = {
        {"no-ads bought", kNoAds, false, true},
        {"no-ads restored", kNoAds, true, true},
        {"another product", kCoins, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The restore row needs test mode, since a restore press does nothing without it. Its
        // delivery comes while the restore runs and is therefore applied, not just recorded.
        ListenerWorld t(c.restore);
        ASSERT_FALSE(t.NoBannerLayout());
        if (c.restore) {
            ControllerIAP::Instance()->OnClickRestoreButton();
            t.store->Deliver(c.product);
            t.store->FinishRestore(true);
        } else {
            t.Buy(c.product);
            EXPECT_EQ(t.store->Deliver(c.product), PurchaseProcessingResult::Complete);
        }
        EXPECT_EQ(t.network->Count("DestroyBanner"), c.effect ? 1 : 0);
        EXPECT_EQ(t.NoBannerLayout(), c.effect);
        EXPECT_EQ(t.ButtonHidden(), c.effect);
        EXPECT_EQ(t.NoAds(), c.effect ? 1 : 0);
    }
}

TEST(IAPListenerTest, AScreenStepThatFailsLeavesTheOthersAndNoAdsIsStoredFirst) {
    ListenerWorld t(false, std::make_shared<StuckBanner>());
    // Calls the listener directly, so the stored value below is the listener's own work and not
    // the controller's.
    t.Object("IAP").GetComponent<IAPListener>()->OnPurchaseSuccess(kNoAds);
    EXPECT_TRUE(t.log->Contains("destroying the banner failed: the banner view is gone"));
    EXPECT_TRUE(t.NoBannerLayout());
    EXPECT_TRUE(t.ButtonHidden());
    EXPECT_EQ(t.NoAds(), 1);
}

// No purchase happens here: the button must follow the saved value alone, in the first scene and
// again after a load.
TEST(IAPListenerTest, EveryLaterSceneHidesItsNoAdsButtonOnceNoAdsIsOwned) {
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "owned" : "not owned");
        PurchaseWorld t;
        t.saved.Set(game::keys::kIapNoads, owned ? 1 : 0);
        t.OpenReady();
        const auto hidden = [&] {
            return t.Object("Level/NoAds").Transform().LocalScale() == engine::Vector3::Zero();
        };
        EXPECT_EQ(hidden(), owned);
        t.LoadNextLevel();
        EXPECT_EQ(hidden(), owned);
    }
}

TEST(IAPListenerTest, TheLastListenerTakesTheCallbacksAndTheyGoWithIt) {
    ListenerWorld t;
    auto& other = t.world.CreateObject("Other listener");
    other.AddComponent<IAPListener>();
    // Lets the new listener start and take over the callbacks before the old one is destroyed; the
    // old one must not clear them as it goes.
    t.world.Step(0.01f);
    // Only the newer listener can answer now.
    t.world.Destroy(*t.Object("IAP").GetComponent<IAPListener>());
    t.world.Step(0.01f);
    t.Buy(kNoAds);
    EXPECT_EQ(t.store->Deliver(kNoAds), PurchaseProcessingResult::Complete);
    EXPECT_EQ(t.network->Count("DestroyBanner"), 1);

    // With it gone its callbacks do nothing; the controller still stores the product.
    t.world.Destroy(other);
    t.world.Step(0.01f);
    // Reset so that the 1 checked at the end can only come from the next delivery.
    t.saved.Set(game::keys::kIapNoads, 0);
    t.Buy(kNoAds);
    EXPECT_EQ(t.store->Deliver(kNoAds), PurchaseProcessingResult::Complete);
    EXPECT_EQ(t.network->Count("DestroyBanner"), 1);
    EXPECT_EQ(t.NoAds(), 1);
}

}  // namespace
