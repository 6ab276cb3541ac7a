#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/ui/Button.h"
#include "game/state/ProgressKeys.h"
#include "platform/InAppPurchases.h"

#include <spdlog/logger.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace StudioQuillon::IAPSystem {

class IapObject;

// The product that removes the ads.
inline constexpr std::string_view kNoAdsProductId = "noads_zavozizeror";

// Drives the in-app purchase library: sets up the catalogue's products,
// shows their prices on the buy buttons, buys on a press once the analytics
// service says purchases are allowed, restores on Google Play, and reports
// each step to analytics, attribution and PurchaseEvents. What a purchase
// does to the game is left to its callbacks (IAPListener).
//
// One per world, kept across scene loads; a later copy removes its own
// object. Test mode ("is_drd_test_mode" on an Android build) is read at each
// use: in it a purchase the store hands over without a press is kept in the
// record "PrefKeyRestorePurchaseKeys" until the player restores.
//
// A press makes the purchase pending at once, so presses during the
// analytics service's check are ignored; without an analytics core to ask,
// purchases count as barred. The no-ads product's "iap_noads" is stored
// before the callbacks run and before the store hears "complete"; a callback
// that throws leaves the purchase pending with the store, to be handed over
// again.
class ControllerIAP : public engine::Behaviour, public platform::StoreListener {
public:
    using ProductCallback = std::function<void(std::string_view productId)>;

    static void Describe(engine::ComponentTypeBuilder<ControllerIAP>& type);

    // The registered controller of the current world, or none.
    static ControllerIAP* Instance();

    static constexpr std::string_view RestorePurchaseKeys = game::keys::kRestorePurchaseKeys;

    ProductCallback IAPPurchaseSuccessCallback;
    ProductCallback IAPPurchaseFailedCallback;
    ProductCallback IAPRestoreCallback;
    // The products analytics names "noads".
    std::vector<std::string> noAdsProductIds;
    std::vector<engine::Ref<IapObject>> iapObjects;
    engine::Ref<engine::Button> restoreButton;
    // Seconds on the unscaled clock a restore may take before it counts as
    // failed: a store that never answers would otherwise hold it for good.
    float restoreTimeLimit = 30;

    void Awake() override;
    void OnDestroy() override;

    void PurchaseButtonClick(std::string_view productID);
    void OnClickRestoreButton();

    void OnInitialized() override;
    void OnInitializeFailed(platform::InitializationFailureReason reason) override;
    platform::PurchaseProcessingResult ProcessPurchase(const platform::Product& product) override;
    void OnPurchaseFailed(const platform::Product& product,
                          platform::PurchaseFailureReason reason) override;

    // The library answered ready.
    bool IsReady() const { return m_Controller != nullptr; }
    // From a press until the purchase fails, is barred or is delivered.
    bool PurchaseInProgress() const { return m_PurchaseInProgress != Purchase::None; }
    bool IsRestoring() const { return isRestorePurchase; }
    bool IsGooglePlayStoreSelected() const { return m_IsGooglePlayStoreSelected; }
    bool TestMode() const;
    // "noads" for the products of noAdsProductIds, else the id.
    std::string ItemName(std::string_view productId) const;
    // Shows the product's price on the button once the store knows it.
    void ShowPrice(IapObject& buyButton) const;

private:
    enum class Purchase { None, Checking, Buying };

    platform::InAppPurchases* Store() const;
    std::int32_t Level() const;
    void SendItemEvent(std::string_view event, std::string_view productId) const;
    void SendPaymentFailed(std::string_view reason, std::string_view productId);
    void AnswerBarredCheck(std::uint64_t check, std::string productId, bool barred);
    void EndPurchase();
    // The scene's button for the product, else a later scene's.
    IapObject* FindIapObject(std::string_view productId) const;
    std::vector<IapObject*> BuyButtons() const;
    // The attribution token of the product's buy button: the one in the
    // scenes now, else the one seen last (at a press), since a purchase may be
    // delivered after its button's scene has gone. Empty when none has one.
    std::string AttributionKeyOf(std::string_view productId);
    void ReportPurchase(const platform::Product& product);
    // Stores the product's effect, then runs the callback; false when the callback threw.
    bool Apply(const ProductCallback& callback, std::string_view productId);
    // Adds the id to the record, unless it holds it already.
    void RecordPurchase(std::string_view productId);
    engine::Routine RestoreTimeLimit(std::uint64_t restore, float seconds);
    void FinishRestore(std::uint64_t restore, bool success, bool timedOut);

    std::shared_ptr<spdlog::logger> log_;
    bool isRestorePurchase = false;
    // The library once it answered ready; its Google Play restore stands in for the extensions.
    platform::InAppPurchases* m_Controller = nullptr;
    Purchase m_PurchaseInProgress = Purchase::None;
    bool m_IsGooglePlayStoreSelected = false;
    // Each barred check and restore by number, so a late answer to an earlier one is dropped.
    std::uint64_t check_ = 0;
    std::uint64_t restore_ = 0;
    engine::RoutineId restoreLimit_ = 0;
    std::map<std::string, std::string, std::less<>> attributionKeys_;
    bool attached_ = false;
    bool restoreWired_ = false;
};

}  // namespace StudioQuillon::IAPSystem
