/*
 * Carries purchase results into the game's no-ads state. Start gives the purchase controller one
 * callback per outcome: a success or a restore goes through ApplyNoAds, while a failure changes
 * nothing. The saved flag is the state they share: ApplyNoAds writes it before its other effects,
 * and HideNoAdsButtons reads it back, both then and after a scene load. Awake has to set the
 * logger before Start or a purchase handler runs, since both may log.
 */
#include "game/ads/IAPListener.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/ExceptionText.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/WorldInstance.h"
#include "game/ads/AdMarkers.h"
#include "game/ads/ControllerIAP.h"
#include "game/ads/QNAdvertisementManager.h"
#include "game/level/UiHandler.h"
#include "game/state/ProgressKeys.h"
#include "game/state/Stores.h"

#include <exception>

namespace StudioQuillon::IAPSystem {

void IAPListener::Describe(engine::ComponentTypeBuilder<IAPListener>& type) {
    type.Operation("OnPurchaseSuccess", &IAPListener::OnPurchaseSuccess)
        .Operation("OnPurchaseRestored", &IAPListener::OnPurchaseRestored)
        .Operation("OnPurchaseFailed", &IAPListener::OnPurchaseFailed)
        .Operation("HideNoAdsButtons", &IAPListener::HideNoAdsButtons);
}

void IAPListener::Awake() { log_ = World().Log("iap"); }

void IAPListener::Start() {
    // The controller's callbacks look the listener up through this reference on each call, so one
    // that outlives the listener does nothing.
    const engine::Ref<IAPListener> self(*this);
    if (ControllerIAP* controller = ControllerIAP::Instance()) {
        controller->IAPPurchaseSuccessCallback = [self](std::string_view id) {
            if (IAPListener* alive = self.Get()) alive->OnPurchaseSuccess(id);
        };
        controller->IAPRestoreCallback = [self](std::string_view id) {
            if (IAPListener* alive = self.Get()) alive->OnPurchaseRestored(id);
        };
        controller->IAPPurchaseFailedCallback = [self](std::string_view id) {
            if (IAPListener* alive = self.Get()) alive->OnPurchaseFailed(id);
        };
    } else {
        log_->warn("no purchase controller: the purchase listener has nothing to listen to");
    }
    // The signal covers scenes loaded from now on; the direct call after it covers buttons already
    // in the world, for a player who owned no-ads before this start.
    World().Scenes().sceneLoaded.Connect(self, [this](int) { HideNoAdsButtons(); });
    HideNoAdsButtons();
}

void IAPListener::OnPurchaseSuccess(std::string_view productId) { ApplyNoAds(productId); }

void IAPListener::OnPurchaseRestored(std::string_view productId) { ApplyNoAds(productId); }

void IAPListener::OnPurchaseFailed(std::string_view) {}

// Turns whatever the step throws into a log line, so the steps after it in ApplyNoAds still run.
// The text in what has to fit the middle of the logged sentence.
template <class F>
void IAPListener::Step(std::string_view what, F&& step) {
    try {
        step();
    } catch (...) {
        log_->error("no-ads is owned, but {} failed: {}", what,
                    engine::ExceptionText(std::current_exception()));
    }
}

// The flag is written outside Step: if that write throws, none of the on-screen effects run. A
// purchase followed by a restore stores the same 1 and repeats the same effects.
void IAPListener::ApplyNoAds(std::string_view productId) {
    if (productId != kNoAdsProductId) return;
    // What the ad manager reads, before anything on the screen that may fail.
    game::Stores::Of(World()).saved.Set(game::keys::kIapNoads, 1);
    Step("destroying the banner", [this] {
        using QuillonGames::Advertisements::QNAdvertisementManager;
        // Without a facade no banner was ever shown; asking for one would start the network.
        if (auto* ads = engine::WorldInstance<QNAdvertisementManager>::Instance(World()))
            ads->destroyBanner();
    });
    Step("the no-banner layout", [] {
        if (game::UiHandler* level = game::UiHandler::Instance()) level->DisableBannerBackgrounds();
    });
    // Has to come after the flag is stored, because HideNoAdsButtons returns early while it reads
    // 0.
    Step("hiding the no-ads buttons", [this] { HideNoAdsButtons(); });
}

void IAPListener::HideNoAdsButtons() {
    if (game::Stores::Of(World()).saved.GetInt(game::keys::kIapNoads) == 0) return;
    for (game::NoAdsButton* button : World().Objects().FindObjectsOfType<game::NoAdsButton>(true))
        button->Transform().SetLocalScale(engine::Vector3::Zero());
}

}  // namespace StudioQuillon::IAPSystem
