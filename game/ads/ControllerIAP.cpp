/*
 * Carries a purchase from the button press to the store and back. Awake claims the instance and
 * hands the store its products; OnInitialized then sets m_Controller, which presses, prices and
 * restores need. A press passes through AnswerBarredCheck to InitiatePurchase, and the store
 * answers through ProcessPurchase or OnPurchaseFailed. A restore has its own flag, number and time
 * limit and ends in FinishRestore. m_PurchaseInProgress and isRestorePurchase together decide how
 * a delivered product is treated.
 */
#include "game/ads/ControllerIAP.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/ExceptionText.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/SaturatingCast.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "engine/WorldInstance.h"
#include "game/ads/IapObject.h"
#include "game/ads/PurchaseEvents.h"
#include "game/services/analytics/Params.h"
#include "game/services/analytics/Velmora.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/services/analytics/VelmoraState.h"
#include "game/state/RemoteConfig.h"
#include "game/state/RemoteSettings.h"
#include "game/state/Stores.h"
#include "platform/Attribution.h"
#include "platform/Device.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace StudioQuillon::IAPSystem {

namespace {

using VelmoraSDK::Params;
using VelmoraSDK::Velmora;

constexpr std::string_view kGooglePlay = "GooglePlay";

// The record's ids in order; empty entries are no ids.
std::vector<std::string> SplitRecord(std::string_view record) {
    std::vector<std::string> ids;
    while (!record.empty()) {
        const auto comma = record.find(',');
        // A comma at 0 means an empty entry. Without a comma, npos takes the whole rest as the
        // last id: "a,,b" gives "a", skips the empty entry, then gives "b".
        if (comma != 0) ids.emplace_back(record.substr(0, comma));
        if (comma == std::string_view::npos) break;
        record.remove_prefix(comma + 1);
    }
    return ids;
}

// The inverse of SplitRecord. An id must not contain a comma itself, or it would be read back as
// two.
std::string JoinRecord(const std::vector<std::string>& ids) {
    std::string record;
    for (const std::string& id : ids) {
        if (!record.empty()) record += ',';
        record += id;
    }
    return record;
}

const platform::Device* DeviceOf(engine::Engine& world) {
    return world.Services().Find<platform::Device>();
}

bool IsAndroid(engine::Engine& world) {
    const platform::Device* device = DeviceOf(world);
    // A host without a device service counts as not Android, which also keeps test mode off.
    return device && device->Platform() == platform::RuntimePlatform::Android;
}

}  // namespace

void ControllerIAP::Describe(engine::ComponentTypeBuilder<ControllerIAP>& type) {
    type.Field("noAdsProductIds", &ControllerIAP::noAdsProductIds)
        .Field("iapObjects", &ControllerIAP::iapObjects)
        .Field("restoreButton", &ControllerIAP::restoreButton)
        .Field("restoreTimeLimit", &ControllerIAP::restoreTimeLimit)
        .Operation("PurchaseButtonClick", &ControllerIAP::PurchaseButtonClick)
        .Operation("OnClickRestoreButton", &ControllerIAP::OnClickRestoreButton);
}

ControllerIAP* ControllerIAP::Instance() {
    return engine::WorldInstance<ControllerIAP>::Instance();
}

void ControllerIAP::Awake() {
    log_ = World().Log("iap");
    // A later copy stops here, before it touches the store; its attached_ stays false, so its
    // OnDestroy does not detach anything.
    if (!engine::WorldInstance<ControllerIAP>::ClaimOrRemove(*this, engine::InstanceLife::Run))
        return;
    platform::InAppPurchases* store = Store();
    // Decided once, at start; OnClickRestoreButton relies on it later.
    m_IsGooglePlayStoreSelected =
        IsAndroid(World()) && store && store->SelectedStore() == kGooglePlay;
    if (!store) {
        log_->warn("no in-app purchase library on this host: nothing can be bought");
    } else {
        std::vector<platform::ProductDefinition> products;
        for (platform::ProductDefinition& product : store->Catalogue()) {
            if (product.id.empty()) {
                log_->warn("a catalogue product without an id is left out");
                continue;
            }
            products.push_back(std::move(product));
        }
        // Set before the store receives this listener, so that from then on OnDestroy takes it
        // back.
        attached_ = true;
        store->Initialize(*this, products);
    }
    for (const engine::Ref<IapObject>& buyButton : iapObjects) {
        if (IapObject* present = buyButton.Get()) present->Initialize();
    }
}

void ControllerIAP::OnDestroy() {
    if (attached_) {
        if (platform::InAppPurchases* store = Store()) store->Detach(*this);
    }
}

platform::InAppPurchases* ControllerIAP::Store() const {
    return World().Services().Find<platform::InAppPurchases>();
}

std::int32_t ControllerIAP::Level() const {
    return VelmoraSDK::VelmoraState::Of(World()).monitoring.CurrentLevel();
}

bool ControllerIAP::TestMode() const {
    // Off Android the remote setting is not even read.
    if (!IsAndroid(World())) return false;
    return game::remote::kIsDrdTestMode.Read(VelmoraSDK::RemoteConfig::Of(World()),
                                             platform::Culture::Invariant());
}

std::string ControllerIAP::ItemName(std::string_view productId) const {
    const bool noAds = std::find(noAdsProductIds.begin(), noAdsProductIds.end(), productId) !=
                       noAdsProductIds.end();
    return noAds ? "noads" : std::string(productId);
}

void ControllerIAP::SendItemEvent(std::string_view event, std::string_view productId) const {
    Velmora::Event(event, Level(), Params::New().Set("item_name", ItemName(productId)));
}

// Reports a failure to analytics and to PurchaseEvents but leaves the purchase state alone, so
// callers must end a pending purchase themselves. Price and currency are filled in only when the
// library is ready and knows the product.
void ControllerIAP::SendPaymentFailed(std::string_view reason, std::string_view productId) {
    Velmora::Event(
        "iap_payment_failed", Level(),
        Params::New().Set("failure_reason", reason).Set("item_name", ItemName(productId)));
    PurchaseResult result;
    result.productId = productId;
    result.result = reason;
    if (m_Controller) {
        if (auto product = m_Controller->FindProduct(productId)) {
            result.price = product->localizedPrice;
            result.currency = product->isoCurrencyCode;
        }
    }
    PurchaseEvents::Of(World()).purchaseResult.Emit(result);
}

void ControllerIAP::PurchaseButtonClick(std::string_view productID) {
    const std::string id(productID);
    auto& events = PurchaseEvents::Of(World());
    const platform::Device* device = DeviceOf(World());
    // Without a device service the connection is taken as present, and the press goes on.
    if (device && device->InternetReachability() == platform::Reachability::NotReachable) {
        events.buyPressed.Emit({id, false});
        SendPaymentFailed("InternetNotReachable", id);
        return;
    }
    if (PurchaseInProgress()) {
        // The second value is true only for a press ignored because another is pending; such a
        // press sends no analytics event.
        events.buyPressed.Emit({id, true});
        return;
    }
    events.buyPressed.Emit({id, false});
    SendItemEvent("iap_item_tapped", id);
    // This check and the next come before the purchase is marked pending, so returning here leaves
    // the next press free to try again.
    if (!m_Controller) {
        log_->warn("\"{}\" was pressed before the purchase library was ready: nothing is bought",
                   id);
        SendPaymentFailed("PurchasingUnavailable", id);
        return;
    }
    if (!m_Controller->FindProduct(id)) {
        log_->error("No product has id {}", id);
        SendPaymentFailed("ProductIdNotFound", id);
        return;
    }
    // Noted while the press's scene is up: the purchase may be delivered in another.
    AttributionKeyOf(id);
    // Pending from the press on: the answer comes later, and each press meanwhile would ask again.
    m_PurchaseInProgress = Purchase::Checking;
    // Numbers this check so that AnswerBarredCheck can tell its answer from a late one: once a
    // second press has made check_ 2, an answer carrying 1 is dropped.
    const std::uint64_t check = ++check_;
    if (!VelmoraSDK::VelmoraCore::Instance()) {
        // The service alone may allow a purchase, and without the core it would never answer.
        log_->warn(
            "no analytics core to ask whether purchases are allowed: \"{}\" counts as barred", id);
        AnswerBarredCheck(check, id, true);
        return;
    }
    // The answer may come after this controller is gone, so the callback holds a Ref and looks it
    // up again instead of capturing this.
    Velmora::IsIapBanned(
        [self = engine::Ref<ControllerIAP>(*this), check, id](bool barred, std::string_view) {
            if (ControllerIAP* alive = self.Get()) alive->AnswerBarredCheck(check, id, barred);
        });
}

void ControllerIAP::AnswerBarredCheck(std::uint64_t check, std::string productId, bool barred) {
    // The facade answers a second time when the first answer threw.
    if (check != check_ || m_PurchaseInProgress != Purchase::Checking) return;
    if (barred) {
        // Cleared before the event and the callback, so a press made from either is taken as a new
        // one.
        m_PurchaseInProgress = Purchase::None;
        SendPaymentFailed("IAP Banned", productId);
        if (IAPPurchaseFailedCallback) IAPPurchaseFailedCallback(productId);
        return;
    }
    // Looked up again because the answer may come well after the press made its own check.
    if (!m_Controller || !m_Controller->FindProduct(productId)) {
        m_PurchaseInProgress = Purchase::None;
        log_->error("No product has id {}", productId);
        SendPaymentFailed("ProductIdNotFound", productId);
        return;
    }
    // Set before the call: a store that answers from inside InitiatePurchase must find Buying, or
    // ProcessPurchase would take the delivery for a restored one and EndPurchase would not clear
    // the state.
    m_PurchaseInProgress = Purchase::Buying;
    m_Controller->InitiatePurchase(productId);
}

void ControllerIAP::EndPurchase() {
    // A check still waiting for its answer is not the store's to end.
    if (m_PurchaseInProgress == Purchase::Buying) m_PurchaseInProgress = Purchase::None;
}

// Lists the wired buttons first, then the others found in the world. The order matters to
// FindIapObject, which returns the first match and so prefers a wired button when two sell the
// same product.
std::vector<IapObject*> ControllerIAP::BuyButtons() const {
    std::vector<IapObject*> buttons;
    for (const engine::Ref<IapObject>& buyButton : iapObjects) {
        if (IapObject* present = buyButton.Get()) buttons.push_back(present);
    }
    for (IapObject* other : World().Objects().FindObjectsOfType<IapObject>(true)) {
        // The search can return the wired buttons as well; each is listed once.
        if (std::find(buttons.begin(), buttons.end(), other) == buttons.end())
            buttons.push_back(other);
    }
    return buttons;
}

IapObject* ControllerIAP::FindIapObject(std::string_view productId) const {
    for (IapObject* buyButton : BuyButtons()) {
        if (buyButton->productID == productId) return buyButton;
    }
    return nullptr;
}

// Looks up and remembers in one call, which is why PurchaseButtonClick calls it and ignores the
// result. A button without a token does not erase one remembered earlier.
std::string ControllerIAP::AttributionKeyOf(std::string_view productId) {
    const IapObject* buyButton = FindIapObject(productId);
    if (buyButton && !buyButton->attributionKey.empty())
        attributionKeys_.insert_or_assign(std::string(productId), buyButton->attributionKey);
    const auto known = attributionKeys_.find(productId);
    return known == attributionKeys_.end() ? std::string() : known->second;
}

void ControllerIAP::ShowPrice(IapObject& buyButton) const {
    // A button that asks before the library is ready keeps its text; OnInitialized fills in the
    // labels of the buttons present when it runs.
    if (!m_Controller) return;
    const auto product = m_Controller->FindProduct(buyButton.productID);
    if (!product || !product->availableToPurchase) return;
    if (engine::Text* label = buyButton.text.Get()) label->text = product->localizedPriceString;
}

void ControllerIAP::OnInitialized() {
    if (engine::Button* restore = restoreButton.Get()) {
        // Guards against a second listener should the library report ready more than once; with
        // two, one press would call OnClickRestoreButton twice.
        if (!restoreWired_) {
            restoreWired_ = true;
            restore->onClick.AddListener(engine::Ref<ControllerIAP>(*this),
                                         [this] { OnClickRestoreButton(); });
        }
        // On Android outside test mode OnClickRestoreButton ignores the press, so the button is
        // hidden.
        if (IsAndroid(World()) && !TestMode()) restore->Owner().SetActive(false);
    }
    m_Controller = Store();
    if (!m_Controller) return;
    // Gathered once, outside the loop, to spare a search of the world for each product.
    const std::vector<IapObject*> buttons = BuyButtons();
    for (const platform::Product& product : m_Controller->Products()) {
        if (!product.availableToPurchase) continue;
        // Goes through all the buttons without stopping at a match, since several may sell the
        // same product.
        for (IapObject* buyButton : buttons) {
            if (buyButton->productID != product.id) continue;
            if (engine::Text* label = buyButton->text.Get())
                label->text = product.localizedPriceString;
        }
    }
}

// Only reports. m_Controller is left as it was, so if the library has never been ready, later
// presses end as "PurchasingUnavailable".
void ControllerIAP::OnInitializeFailed(platform::InitializationFailureReason reason) {
    using Reason = platform::InitializationFailureReason;
    log_->error("IAP_____Billing failed to initialize!");
    std::string_view failure = "Unknown";
    switch (reason) {
        case Reason::PurchasingUnavailable:
            log_->error("IAP_____Billing disabled!");
            failure = "Billing disabled";
            break;
        case Reason::NoProductsAvailable:
            log_->error("IAP_____No products available for purchase!");
            failure = "No products available for purchase";
            break;
        // This reason gets its own log line only; the event carries "Unknown".
        case Reason::AppNotKnown:
            log_->error(
                "IAP_____Is your App correctly uploaded on the relevant publisher console?");
            break;
    }
    Velmora::Event("iap_initialize_failed", Level(), Params::New().Set("failure_reason", failure));
}

void ControllerIAP::ReportPurchase(const platform::Product& product) {
    const std::string token = AttributionKeyOf(product.id);
    if (token.empty()) {
        log_->warn(
            "no buy button of \"{}\" met in this run has an attribution token: its purchase is "
            "not attributed",
            product.id);
    } else if (auto* attribution = World().Services().Find<platform::Attribution>()) {
        attribution->TrackRevenueEvent(token, product.localizedPrice, product.isoCurrencyCode,
                                       product.transactionId);
    } else {
        log_->warn("no attribution SDK: the purchase of \"{}\" is not attributed", product.id);
    }
    // Sent whether or not the purchase could be attributed. Revenue is narrowed to a 32-bit
    // integer here, while attribution receives the price as it stands.
    Velmora::Event("iap_item_purchased", Level(),
                   Params::New()
                       .Set("item_name", ItemName(product.id))
                       .Set("revenue", engine::SaturatingCast<std::int32_t>(product.localizedPrice))
                       .CustomString(product.isoCurrencyCode));
}

bool ControllerIAP::Apply(const ProductCallback& callback, std::string_view productId) {
    try {
        // Stored first: whatever the game shows of it may fail, the purchase must not be lost.
        if (productId == kNoAdsProductId)
            game::Stores::Of(World()).saved.Set(game::keys::kIapNoads, 1);
        // A missing callback still counts as applied: the store hears "complete", or the id leaves
        // the restore record.
        if (callback) {
            callback(productId);
        } else {
            log_->warn("nothing handles \"{}\": only what the controller stores took effect",
                       productId);
        }
        return true;
    } catch (...) {
        // Nothing thrown gets out to the store's call. The false below becomes Pending in
        // ProcessPurchase and keeps the id in the record in FinishRestore.
        log_->error("\"{}\" could not be applied ({}); the store is left to hand it over again",
                    productId, engine::ExceptionText(std::current_exception()));
        return false;
    }
}

// Sorts a delivery into one of three cases: part of a running restore, the answer to a press, or
// one the store hands over by itself. Each is reported, and each is applied at once except the
// last in test mode, which is only recorded.
platform::PurchaseProcessingResult ControllerIAP::ProcessPurchase(
    const platform::Product& product) {
    const std::string id = product.id;
    // Starts as "restored" and not applied; the branches below change only what differs.
    PurchaseResult result{id, "restored", product.localizedPrice, product.isoCurrencyCode, false};
    bool done = true;
    if (isRestorePurchase) {
        SendItemEvent("iap_item_restored", id);
        done = result.applied = Apply(IAPRestoreCallback, id);
        EndPurchase();
    } else {
        // Read before EndPurchase clears it. A delivery that arrives while a press is still in
        // Checking is not that press's purchase and counts as restored.
        const bool bought = m_PurchaseInProgress == Purchase::Buying;
        if (bought) {
            result.result = "purchased";
            ReportPurchase(product);
        } else {
            SendItemEvent("iap_item_restored", id);
        }
        if (!bought && TestMode()) {
            // done stays true while result.applied stays false: the store hears Complete, and the
            // effect waits in the record for FinishRestore.
            RecordPurchase(id);
        } else {
            done = result.applied = Apply(IAPPurchaseSuccessCallback, id);
        }
        // Comes after the callback, so a press made from inside it is still ignored as pending,
        // but before the event below, whose listeners may start a new purchase.
        EndPurchase();
    }
    PurchaseEvents::Of(World()).purchaseResult.Emit(result);
    return done ? platform::PurchaseProcessingResult::Complete
                : platform::PurchaseProcessingResult::Pending;
}

void ControllerIAP::OnPurchaseFailed(const platform::Product& product,
                                     platform::PurchaseFailureReason reason) {
    SendPaymentFailed(platform::PurchaseFailureReasonName(reason), product.id);
    // Ended before the callback so that it may start another purchase; listeners of the failure
    // event above still see this one as pending.
    EndPurchase();
    if (IAPPurchaseFailedCallback) IAPPurchaseFailedCallback(product.id);
}

void ControllerIAP::RecordPurchase(std::string_view productId) {
    auto& prefs = game::Stores::Of(World()).prefs;
    std::vector<std::string> ids = SplitRecord(prefs.GetString(RestorePurchaseKeys));
    // Handed over again at every start; kept once, it is restored once.
    if (std::find(ids.begin(), ids.end(), productId) != ids.end()) return;
    ids.emplace_back(productId);
    prefs.SetString(RestorePurchaseKeys, JoinRecord(ids));
}

void ControllerIAP::OnClickRestoreButton() {
    // Restores run only with the Google Play store and in test mode; any other press ends here
    // without a trace.
    if (!m_IsGooglePlayStoreSelected || !TestMode()) return;
    if (isRestorePurchase) {
        log_->info("a restore is already running; this press waits for it");
        return;
    }
    if (!m_Controller) {
        log_->warn("restore pressed before the purchase library was ready: nothing is restored");
        return;
    }
    // Flag and number are set before the store is asked, because it may deliver products or answer
    // from inside RestoreTransactions, and ProcessPurchase and FinishRestore depend on them.
    isRestorePurchase = true;
    const std::uint64_t restore = ++restore_;
    PurchaseEvents::Of(World()).restore.Emit({RestoreStage::Started, {}});
    // Started before the request, so that FinishRestore already has a routine to stop if the
    // answer comes at once.
    restoreLimit_ = StartCoroutine(RestoreTimeLimit(restore, restoreTimeLimit));
    m_Controller->RestoreTransactions([self = engine::Ref<ControllerIAP>(*this), restore](bool ok) {
        if (ControllerIAP* alive = self.Get()) alive->FinishRestore(restore, ok, false);
    });
}

engine::Routine ControllerIAP::RestoreTimeLimit(std::uint64_t restore, float seconds) {
    // A restore begun at 12 s with a limit of 30 ends at the first check at or after 42 s.
    const double deadline = World().Time().UnscaledTime() + seconds;
    co_await engine::WaitUntil(
        [this, deadline] { return World().Time().UnscaledTime() >= deadline; });
    FinishRestore(restore, false, true);
}

void ControllerIAP::FinishRestore(std::uint64_t restore, bool success, bool timedOut) {
    // An answer after the time limit, or to an earlier restore, has been settled already.
    if (restore != restore_ || !isRestorePurchase) return;
    // Cleared before anything is reported, so a product delivered from now on takes the ordinary
    // path in ProcessPurchase and a new restore may begin.
    isRestorePurchase = false;
    RestoreReport report;
    if (timedOut) {
        log_->warn("the restore did not finish within {} s; it counts as failed", restoreTimeLimit);
        report.stage = RestoreStage::TimedOut;
    } else {
        // Only an answer from the store stops the limit; after a timeout the routine is itself the
        // caller and is about to end.
        StopCoroutine(restoreLimit_);
        report.stage = success ? RestoreStage::Succeeded : RestoreStage::Failed;
    }
    // A failed or timed-out restore leaves the record untouched, so its ids wait for the next
    // attempt.
    if (!success) {
        Velmora::Event("iap_purchase_restore_failed", Level());
        PurchaseEvents::Of(World()).restore.Emit(report);
        return;
    }
    Velmora::Event("iap_purchase_restored", Level());
    auto& prefs = game::Stores::Of(World()).prefs;
    const std::vector<std::string> recorded = SplitRecord(prefs.GetString(RestorePurchaseKeys));
    // Test mode is read again here, since the setting may have changed while the restore ran.
    if (TestMode() && !recorded.empty()) {
        // An id that could not be applied stays for the next restore.
        std::vector<std::string> kept;
        for (const std::string& id : recorded) {
            if (Apply(IAPRestoreCallback, id)) {
                report.applied.push_back(id);
            } else {
                kept.push_back(id);
            }
        }
        // Replaces the record with what is left: if "a,b,c" is recorded and only b throws, the
        // report lists a and c and the record becomes "b".
        prefs.SetString(RestorePurchaseKeys, JoinRecord(kept));
    }
    PurchaseEvents::Of(World()).restore.Emit(report);
}

}  // namespace StudioQuillon::IAPSystem
