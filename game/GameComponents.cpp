/*
 * Makes the game's component types known to a world under the names its scenes use. The
 * advertisement SDK's version is recorded with a platform service first, then the world's registry
 * is filled: types with a name written out here, markers with a name derived from their class, and
 * scenery types through a function of their own. Scene data finds components by these names; the
 * calls of a button, for instance, look up both the type and its operation in the same registry.
 */
#include "game/GameComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/ServiceRegistry.h"
#include "game/ads/AdFxController.h"
#include "game/ads/AdMarkers.h"
#include "game/ads/AdTester.h"
#include "game/ads/ControllerIAP.h"
#include "game/ads/IAPListener.h"
#include "game/ads/IapObject.h"
#include "game/ads/PembleAdManager.h"
#include "game/ads/QNAdvertisementManager.h"
#include "game/ads/TrailVideoActivator.h"
#include "game/ads/Version.h"
#include "game/feedback/HapticHandler.h"
#include "game/level/BannerMarkers.h"
#include "game/level/Blur.h"
#include "game/level/UiHandler.h"
#include "game/race/RaceFailUIHandler.h"
#include "game/race/RaceStartUI.h"
#include "game/race/RaceUIHandler.h"
#include "game/scenery/RoadBuilder.h"
#include "game/scenery/SceneryComponents.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/services/consent/GDPRNavigationButton.h"
#include "game/services/consent/ToggleController.h"
#include "game/services/consent/VelmoraUI.h"
#include "game/services/impressions/ControllerFirebase.h"
#include "game/services/push/OneSignalManager.h"
#include "game/shop/FinishCanvasScript.h"
#include "game/shop/ImageHolderScript.h"
#include "game/shop/LevelStartManager.h"
#include "game/shop/NodeComponent.h"
#include "game/shop/ShopMarkers.h"
#include "game/shop/ShopUIController.h"
#include "game/state/SplashManager.h"
#include "platform/SdkVersions.h"

#include <string>

namespace game {

namespace {
// Markers are registered by their class names, which are the names scenes use.
template <class... Markers>
void RegisterByClassName(engine::ComponentRegistry& registry) {
    (registry.Register<Markers>(registry.NameOf(typeid(Markers))), ...);
}

// A marker has no literal name, so renaming its class also renames it for the scenes, whereas a
// type registered with a string keeps its scene name through a C++ rename. A new marker needs an
// entry in this list and nothing else here; the fold registers them from left to right.
void RegisterMarkers(engine::ComponentRegistry& registry) {
    RegisterByClassName<
        markers::CarOfferCanvas, markers::CarOfferButton, markers::CarOfferSprite,
        markers::CarOfferOldLevelText, markers::CarOfferNewLevelText, markers::PackOfferCanvas,
        markers::Pack1ClaimButton, markers::Pack2ClaimButton, markers::ShopCarPackName,
        markers::ShopClaimButton, markers::ShopExitButton, markers::ShopNoThanks,
        markers::PlayerLevelText, markers::MoneyText, markers::CarCollectible, markers::CarTextBox,
        markers::CollectibleLevelText, markers::BackTrails, markers::BackWheel, markers::FrontWheel,
        markers::FrontTyreRef, markers::AnimatorSpeed, markers::DebugText, markers::UIArrow,
        markers::SettingsButton>(registry);
}
}  // namespace

// Call it before any scene is loaded, as both example hosts do ahead of LoadBuildList and
// LoadScene: an event call that names an unregistered component is dropped with a warning.
// Everything goes through the world passed in; no state is kept here.
void RegisterGameComponents(engine::Engine& world) {
    using QuillonGames::Advertisements::Version;
    // GetOrCreate lets this run whether or not the host has already provided the service.
    world.Services().GetOrCreate<platform::SdkVersions>().Register(
        std::string(Version::kName), std::string(Version::SDK_VERSION));
    engine::ComponentRegistry& registry = world.Registry();
    registry.Register<SplashManager>("SplashManager");
    // The string leaves out the C++ namespace: VelmoraSDK::VelmoraCore is plain VelmoraCore to a
    // scene. Types from different namespaces therefore share one flat set of names, and a new type
    // needs one that no other entry uses.
    registry.Register<VelmoraSDK::VelmoraCore>("VelmoraCore");
    registry.Register<VelmoraSDK::VelmoraUI>("VelmoraUI");
    registry.Register<VelmoraSDK::ToggleController>("ToggleController");
    registry.Register<VelmoraSDK::GDPRNavigationButton>("GDPRNavigationButton");
    registry.Register<UiHandler>("UiHandler");
    registry.Register<androidbox>("androidbox");
    registry.Register<iosbox>("iosbox");
    registry.Register<Blur>("Blur");
    registry.Register<LevelStartManager>("LevelStartManager");
    registry.Register<FinishCanvasScript>("FinishCanvasScript");
    registry.Register<ShopUIController>("ShopUIController");
    registry.Register<NodeComponent>("NodeComponent");
    registry.Register<ImageHolderScript>("ImageHolderScript");
    registry.Register<HapticHandler>("HapticHandler");
    registry.Register<RaceStartUI>("RaceStartUI");
    registry.Register<RaceUIHandler>("RaceUIHandler");
    registry.Register<RaceFailUIHandler>("RaceFailUIHandler");
    registry.Register<QuillonGames::Advertisements::QNAdvertisementManager>(
        "QNAdvertisementManager");
    registry.Register<ControllerFirebase>("ControllerFirebase");
    registry.Register<StudioQuillon::OneSignalManager>("OneSignalManager");
    registry.Register<PembleAdManager>("PembleAdManager");
    registry.Register<StudioQuillon::IAPSystem::ControllerIAP>("ControllerIAP");
    registry.Register<StudioQuillon::IAPSystem::IapObject>("IapObject");
    registry.Register<StudioQuillon::IAPSystem::IAPListener>("IAPListener");
    registry.Register<CarOfferNoThanks>("CarOfferNoThanks");
    // Markers go into the same registry, so their class names must not collide with the strings
    // above or below.
    RegisterMarkers(registry);
    registry.Register<NoAdsButton>("NoAdsButton");
    registry.Register<NoAdsPopUp>("NoAdsPopUp");
    registry.Register<NoAdsPopUpBuy>("NoAdsPopUpBuy");
    registry.Register<NoAdsPopUpNoThanks>("NoAdsPopUpNoThanks");
    registry.Register<RestorePurchase>("RestorePurchase");
    registry.Register<InterClaim>("InterClaim");
    registry.Register<InterSkip>("InterSkip");
    registry.Register<SkipButton>("SkipButton");
    registry.Register<StopButton>("StopButton");
    registry.Register<NearMissButton>("NearMissButton");
    registry.Register<UpgradeCash>("UpgradeCash");
    registry.Register<UpgradeNear>("UpgradeNear");
    registry.Register<AdFxController>("AdFxController");
    registry.Register<TrailVideoActivator>("TrailVideoActivator");
    registry.Register<AdTester>("AdTester");
    registry.Register<RoadBuilder>("RoadBuilder");
    // Scenery types are added by their own function, so a new one belongs there rather than in
    // this list.
    RegisterSceneryComponents(registry);
}

}  // namespace game
