/*
 * Runs the game's ads on the host's network service. init stores the key and the retry periods;
 * Start then starts the network and connects to its signals, whose handlers raise facade signals,
 * analytics events and world notifications. Readiness comes in two steps: calls that need the
 * network pass once it reports ready, but rewarded videos are offered only after an announcement a
 * second later. The rewarded handlers share isRewardAvailable and closePending_, from which
 * SettleClose gives a waiting close its one result. Failed loads go through RetryLoad, which takes
 * its waits from the timers init filled.
 */
#include "game/ads/QNAdvertisementManager.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/ParseJson.h"
#include "engine/ServiceRegistry.h"
#include "engine/WorldInstance.h"
#include "game/services/analytics/Velmora.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/services/analytics/VelmoraState.h"
#include "game/state/AdConfig.h"
#include "game/state/DeviceCulture.h"
#include "game/state/ProgressKeys.h"
#include "game/state/SettingParse.h"
#include "platform/Attribution.h"
#include "platform/SavedVariables.h"

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>
#include <utility>

namespace QuillonGames::Advertisements {

namespace {

using VelmoraSDK::Velmora;

constexpr std::string_view kNotInitialized =
    "QNAdvertisementManager is not initialized properly! Please make sure that you registered "
    "OnSdkInitializedEvent event";

// The formats handed to the network's Init; the handlers and calls below cover these three.
constexpr auto kFormats = std::to_array<platform::AdFormat>({platform::AdFormat::RewardedVideo,
                                                             platform::AdFormat::Interstitial,
                                                             platform::AdFormat::Banner});

void Send(std::string_view adEvent) { Velmora::AdEvent(adEvent, "", ""); }

// A member of the answer as T when present; false when present with another type.
template <class T>
bool ReadMember(const nlohmann::json& answer, const char* key, T& into) {
    // A missing member is no error: `into` keeps the default it came with. A member that is
    // present but null counts as the wrong type.
    const auto member = answer.find(key);
    if (member == answer.end()) return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!member->is_boolean()) return false;
    } else if constexpr (std::is_integral_v<T>) {
        // Only whole JSON numbers pass, so 5 is read and 5.0 is refused.
        if (!member->is_number_integer()) return false;
        const auto wide = member->get<std::int64_t>();
        // Clamped before the cast, so a large number stays at the limit instead of wrapping:
        // 3000000000 read into an int32 gives 2147483647.
        into = static_cast<T>(std::clamp<std::int64_t>(wide, std::numeric_limits<T>::lowest(),
                                                       std::numeric_limits<T>::max()));
        return true;
    } else {
        if (!member->is_number()) return false;
    }
    into = member->get<T>();
    return true;
}

std::optional<AdRevenueResponse> ParseRevenueResponse(std::string_view text, std::string& error) {
    auto parsed = engine::ParseJson(text);
    if (!parsed.document) {
        error = parsed.error;
        return std::nullopt;
    }
    const nlohmann::json& answer = *parsed.document;
    if (!answer.is_object()) {
        error = "not an object";
        return std::nullopt;
    }
    AdRevenueResponse response;
    // The first member of a wrong type ends the reading, and the half-filled response is dropped
    // with it. Members with other names are ignored.
    if (!ReadMember(answer, "update_conversion", response.update_conversion) ||
        !ReadMember(answer, "send_false_events", response.send_false_events) ||
        !ReadMember(answer, "value", response.value) ||
        !ReadMember(answer, "d0_rev", response.d0_rev)) {
        error = "a member has the wrong type";
        return std::nullopt;
    }
    return response;
}

}  // namespace

// The strings are the names that callers by name use, so renaming a method must leave its string
// as it is. The two availability queries are not offered this way.
void QNAdvertisementManager::Describe(engine::ComponentTypeBuilder<QNAdvertisementManager>& type) {
    type.Field("defaultTimerList", &QNAdvertisementManager::defaultTimerList)
        .Operation("init", &QNAdvertisementManager::init)
        .Operation("loadInterstitial", &QNAdvertisementManager::loadInterstitial)
        .Operation("showInterstitial", &QNAdvertisementManager::showInterstitial)
        .Operation("showRewardedVideo", &QNAdvertisementManager::showRewardedVideo)
        .Operation("loadBanner", &QNAdvertisementManager::loadBanner)
        .Operation("showBanner", &QNAdvertisementManager::showBanner)
        .Operation("hideBanner", &QNAdvertisementManager::hideBanner)
        .Operation("destroyBanner", &QNAdvertisementManager::destroyBanner)
        .Operation("SuccessResponse", &QNAdvertisementManager::SuccessResponse);
}

// Looks for the registered facade first, then for one that is loaded but has not registered itself
// yet, as that happens in Awake. Creating a new one without the second look would put two facades
// in the world.
QNAdvertisementManager* QNAdvertisementManager::Instance() {
    engine::Engine& world = engine::Engine::Current();
    if (auto* registered = engine::WorldInstance<QNAdvertisementManager>::Instance(world))
        return registered;
    if (auto* loaded = world.Objects().FindObjectOfType<QNAdvertisementManager>()) return loaded;
    return &world.CreateObject("QNAdvertisementManager").AddComponent<QNAdvertisementManager>();
}

QNAdvertisementNotifications& QNAdvertisementManager::Notifications() {
    return Notifications(engine::Engine::Current());
}

// Created at the first request and held by the world, not by the facade, so a listener can connect
// before any facade exists.
QNAdvertisementNotifications& QNAdvertisementManager::Notifications(engine::Engine& world) {
    return world.Services().GetOrCreate<QNAdvertisementNotifications>();
}

bool QNAdvertisementManager::IsWellFormedAppKey(std::string_view appKey) {
    return appKey.size() == 9 && std::all_of(appKey.begin(), appKey.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// log_ is null until this has run, so every method that logs depends on it.
void QNAdvertisementManager::Awake() {
    log_ = World().Log("ads");
    engine::WorldInstance<QNAdvertisementManager>::ClaimOrRemove(*this, engine::InstanceLife::Run);
}

// Looked up anew at each call and null on a host without ad support, which is why callers test the
// result.
platform::AdNetwork* QNAdvertisementManager::Network() const {
    return World().Services().Find<platform::AdNetwork>();
}

// Has to run before Start: StartMediation reads _appKey once and does not run a second time, so a
// key stored later starts nothing. Calling it again replaces the whole list of periods.
void QNAdvertisementManager::init(std::string_view appKey) {
    _appKey = appKey;
    const auto& culture = game::DeviceCulture(World());
    const auto periods =
        VelmoraSDK::AdConfig::Of(World()).GetList("retry_periods", defaultTimerList);
    timers.emplace();
    timers->reserve(periods.size());
    // A period that cannot be parsed becomes 0, which RetryLoad treats as a wait of one frame. The
    // entry keeps its place, so the later periods keep their positions.
    for (const std::string& period : periods)
        timers->push_back(VelmoraSDK::ParseSettingInt(period, culture).value_or(0));
}

void QNAdvertisementManager::Start() { StartMediation(); }

void QNAdvertisementManager::StartMediation() {
    // The flag is set before the checks below, so a start that fails for want of a network or a
    // usable key is final for this facade.
    if (hasInitMediationStarted) return;
    isMediationInitialized = false;
    hasInitMediationStarted = true;
    platform::AdNetwork* network = Network();
    if (!network) {
        log_->error("no ad network on this host: no ads are shown");
        return;
    }
    if (!IsWellFormedAppKey(_appKey)) {
        log_->error(
            "the ad network application key \"{}\" is not nine lowercase hexadecimal digits: the "
            "ad network is not started",
            _appKey);
        return;
    }
    // What the player chose on the consent screen governs the ads they see.
    if (VelmoraSDK::VelmoraCore::Instance()) network->SetConsent(Velmora::UserGDPRConsent());
    network->Init(_appKey, kFormats);
    const engine::Ref<QNAdvertisementManager> self(this);
    network->ready.Connect(self, [this] { OnReady(); });
    // A successful load puts the schedule back to its first period, so the next failure waits the
    // shortest default time again.
    network->interstitialReady.Connect(self, [this] { interstitialRequestTimerIndex = 0; });
    network->interstitialLoadFailed.Connect(self, [this](const platform::AdError& error) {
        StartCoroutine(RetryLoad(&QNAdvertisementManager::interstitialRequestTimerIndex,
                                 &QNAdvertisementManager::RequestInterstitial));
        Send("OnInterstitialFailedEvent");
        Notifications(World()).OnQuillonAdsInterstitialFailedEvent.Emit(error);
    });
    // The next interstitial is requested while this one is still on screen, after the game's own
    // listeners have heard of the opening.
    network->interstitialOpened.Connect(self, [this] {
        onInterstitialAdOpenedEvent.Emit();
        RequestInterstitial();
        Send("OnInterstitialShownEvent");
        Notifications(World()).OnQuillonAdsInterstitialShownEvent.Emit();
    });
    network->interstitialClosed.Connect(self, [this] {
        onInterstitialAdClosedEvent.Emit();
        RequestInterstitial();
        Send("OnInterstitialDismissedEvent");
        Notifications(World()).OnQuillonAdsInterstitialDismissedEvent.Emit();
    });
    // The failed show used the loaded one up; without a new request none would ever be ready.
    network->interstitialShowFailed.Connect(
        self, [this](const platform::AdError&) { RequestInterstitial(); });
    network->interstitialClicked.Connect(self, [this] {
        Send("OnInterstitialClickedEvent");
        Notifications(World()).OnQuillonAdsInterstitialClickedEvent.Emit();
    });
    // A close still waiting from the previous video is settled first, so its result goes out
    // before the flags start to describe the new video.
    network->rewardedOpened.Connect(self, [this] {
        SettleClose();
        isRewardAvailable = false;
        rewardedOnScreen_ = true;
        Send("OnRewardedVideoShownEvent");
        Notifications(World()).OnQuillonAdsRewardedVideoShownEvent.Emit();
    });
    network->rewardedEnded.Connect(self, [] { Send("OnRewardedVideoEndedEvent"); });
    network->rewardedRewarded.Connect(self, [this](const platform::AdPlacement& placement) {
        // Neither on screen nor waiting means the result has already gone out as Skipped. The
        // reward is still recorded and announced, but SettleClose below finds nothing to deliver.
        if (!rewardedOnScreen_ && !closePending_)
            log_->warn(
                "a rewarded video's reward came more than {} s after it closed; the video "
                "counted as skipped",
                kLateRewardSeconds);
        isRewardAvailable = true;
        Send("OnRewardedVideoReceivedRewardEvent");
        Notifications(World()).OnQuillonAdsRewardedVideoReceivedRewardEvent.Emit(placement);
        // Does nothing while the video is still on screen; the close then reports Finished. After
        // a close that was waiting, this delivers Finished at once, since isRewardAvailable was
        // set above.
        SettleClose();
    });
    network->rewardedClosed.Connect(self, [this] {
        rewardedOnScreen_ = false;
        // Reward first, then close: the result is known and goes out now. Close first: the result
        // is left to SettleClose, called by the late reward, the timer, or the next video's
        // opening or failure.
        if (isRewardAvailable) {
            rewardedAdResultCallback.Emit(QNRewardedAdResult::Finished);
        } else {
            closePending_ = true;
            lateReward_ = StartCoroutine(AwaitLateReward());
        }
        Send("OnRewardedVideoClosedEvent");
        Notifications(World()).OnQuillonAdsRewardedVideoClosedEvent.Emit();
    });
    network->rewardedShowFailed.Connect(self, [this](const platform::AdError&) {
        // Can lead to two results in a row: Skipped for the earlier video whose close was waiting,
        // then Failed for this one.
        SettleClose();
        rewardedAdResultCallback.Emit(QNRewardedAdResult::Failed);
        Send("OnRewardedVideoFailedToPlayEvent");
        Notifications(World()).OnQuillonAdsRewardedVideoFailedToPlayEvent.Emit();
    });
    network->bannerLoaded.Connect(self, [this] {
        bannerRequestTimerIndex = 0;
        Send("OnQuillonAdsAdLoadedEvent");
        Notifications(World()).OnQuillonAdsAdLoadedEvent.Emit();
    });
    // The banner has its own index, so its failures do not lengthen the waits of the interstitial,
    // though both read the same periods.
    network->bannerLoadFailed.Connect(self, [this](const platform::AdError& error) {
        StartCoroutine(RetryLoad(&QNAdvertisementManager::bannerRequestTimerIndex,
                                 &QNAdvertisementManager::loadBanner));
        Send("OnQuillonAdsAdFailedEvent");
        Notifications(World()).OnQuillonAdsAdFailedEvent.Emit(error.description);
    });
    network->bannerClicked.Connect(self, [this] {
        Send("OnQuillonAdsAdClickedEvent");
        Notifications(World()).OnQuillonAdsAdClickedEvent.Emit();
    });
    network->impressionDataReady.Connect(
        self, [this](const platform::ImpressionData& impression) { OnImpressionData(impression); });
}

// Sets isMediationInitialized at once, while the announcement follows after 1 second and the first
// interstitial request after 2, so listeners hear of readiness before that load is asked for.
void QNAdvertisementManager::OnReady() {
    log_->info("IS SDK Initialized");
    StartCoroutine(RequestInterstitialAfter(2.0f));
    isMediationInitialized = true;
    StartCoroutine(AnnounceReady());
}

engine::Routine QNAdvertisementManager::AnnounceReady() {
    // The device id is stored before the wait, so it is in place when the events below are sent.
    // It is empty on a host without attribution.
    if (auto* core = VelmoraSDK::VelmoraCore::Instance()) {
        auto* attribution = World().Services().Find<platform::Attribution>();
        core->adjustId = attribution ? attribution->DeviceId() : std::string();
    }
    co_await engine::WaitForSecondsRealtime(1.0f);
    // Set before the notification goes out, so a listener that asks for a rewarded video from its
    // handler is not turned away for want of the announcement.
    announced_ = true;
    Send("OnSdkInitializedEvent");
    Velmora::Event("OnSdkInitializedEvent", -1);
    Velmora::Event("ironsource_app_key", -1, VelmoraSDK::Params::New().Set("appKey", _appKey));
    Notifications(World()).OnQuillonAdsSdkInitializedEvent.Emit();
}

// Real time, so a time scale of 0 does not hold the result back. With a close at 0 s, a reward at
// 0.3 s gives Finished; with none, Skipped goes out at 0.5 s.
engine::Routine QNAdvertisementManager::AwaitLateReward() {
    co_await engine::WaitForSecondsRealtime(kLateRewardSeconds);
    SettleClose();
}

// The one way out for a waiting close. closePending_ is cleared before the signal is raised, so a
// second call returns early and one close cannot give two results.
void QNAdvertisementManager::SettleClose() {
    if (!closePending_) return;
    closePending_ = false;
    // Stops the timer when a reward or another video came first; left running, it could settle the
    // close of a later video too early.
    StopCoroutine(std::exchange(lateReward_, 0));
    rewardedAdResultCallback.Emit(isRewardAvailable ? QNRewardedAdResult::Finished
                                                    : QNRewardedAdResult::Skipped);
}

engine::Routine QNAdvertisementManager::RequestInterstitialAfter(float seconds) {
    co_await engine::WaitForSecondsRealtime(seconds);
    RequestInterstitial();
}

void QNAdvertisementManager::RequestInterstitial() {
    Send("Quillon_RequestInterstitial");
    if (platform::AdNetwork* network = Network()) network->LoadInterstitial();
}

// One routine serves both formats: `index` names the counter to use and `load` the request to
// repeat. With the default periods, failures in a row wait 2, 4, 8 and 16 seconds, then start
// again at 2.
engine::Routine QNAdvertisementManager::RetryLoad(int QNAdvertisementManager::*index,
                                                  void (QNAdvertisementManager::*load)()) {
    if (!timers) {
        log_->error("QNAdvertisementManager has not been initialized!");
        co_return;
    }
    const int last = static_cast<int>(timers->size()) - 1;
    // The counters are public, so the value is brought into range before it is used. The inner max
    // keeps the upper bound at 0 for an empty list, where `last` is -1 and std::clamp would
    // otherwise get bounds in the wrong order.
    const int at = std::clamp(this->*index, 0, std::max(last, 0));
    const float period = last < 0 ? 0.0f : static_cast<float>((*timers)[at]);
    // A period of 0 or less still waits a frame: a network that fails at once
    // would otherwise be asked again within the same call.
    if (period > 0)
        co_await engine::WaitForSecondsRealtime(period);
    else
        co_await engine::NextFrame();
    // Moved on before the load, so a load that fails at once finds the next period. The counter is
    // read again after the wait; if a success has reset it to 0 meanwhile, it goes to 1 under the
    // default list.
    this->*index = this->*index >= last ? 0 : this->*index + 1;
    (this->*load)();
}

// Logs an error on each refused call, so code that polls before the network is ready fills the
// log.
bool QNAdvertisementManager::WhenReady() {
    if (isMediationInitialized) return true;
    log_->error(kNotInitialized);
    return false;
}

// Only the first refusal is logged; the others just answer false, so callers may ask again until a
// video is there.
bool QNAdvertisementManager::isRewardedVideoAvailable() {
    if (!WhenReady()) return false;
    // Before the announcement nobody takes the result: a video then would pay nothing.
    if (!announced_) return false;
    // The last video's result is not out yet, and would go to this one's request.
    if (closePending_) return false;
    platform::AdNetwork* network = Network();
    return network && network->IsRewardedVideoAvailable();
}

// Checks readiness alone, not the announcement or a waiting close, so a caller has to ask
// isRewardedVideoAvailable first.
void QNAdvertisementManager::showRewardedVideo() {
    if (!WhenReady()) return;
    Send("Quillon_showRewardedVideo");
    if (platform::AdNetwork* network = Network()) network->ShowRewardedVideo();
}

bool QNAdvertisementManager::isInterstitialReady() {
    platform::AdNetwork* network = Network();
    return network && network->IsInterstitialReady();
}

// The event records the attempt and is sent even when the host has no network. Whether an
// interstitial is loaded is for the caller to ask through isInterstitialReady.
void QNAdvertisementManager::showInterstitial() {
    Send("Quillon_showInterstitial");
    if (platform::AdNetwork* network = Network()) network->ShowInterstitial();
}

void QNAdvertisementManager::loadInterstitial() { RequestInterstitial(); }

// Used both by callers and as the step RetryLoad repeats. Returning early for no-ads also ends the
// retries, as no load is made that could fail.
void QNAdvertisementManager::loadBanner() {
    if (!WhenReady()) return;
    // A retry still pending when the player bought no-ads would bring the banner back.
    if (const auto* saved = World().Services().Find<platform::SavedVariables>();
        saved && saved->GetInt(game::keys::kIapNoads) != 0) {
        log_->info("no banner: the player owns no-ads");
        return;
    }
    Send("Quillon_loadBanner");
    if (platform::AdNetwork* network = Network()) network->LoadBanner();
}

void QNAdvertisementManager::showBanner() {
    if (platform::AdNetwork* network = Network()) network->DisplayBanner();
}

void QNAdvertisementManager::hideBanner() {
    if (platform::AdNetwork* network = Network()) network->HideBanner();
}

void QNAdvertisementManager::destroyBanner() {
    if (platform::AdNetwork* network = Network()) network->DestroyBanner();
}

// Passed on whatever state the start is in, even before the network has reported ready.
void QNAdvertisementManager::OnApplicationPause(bool paused) {
    if (platform::AdNetwork* network = Network()) network->OnApplicationPause(paused);
}

void QNAdvertisementManager::OnImpressionData(const platform::ImpressionData& impression) {
    platform::AdRevenueRecord record;
    record.source = "ironsource_sdk";
    // The currency is set only together with an amount. An impression without revenue is still
    // recorded, with both left at their defaults.
    if (impression.revenue) {
        record.revenue = impression.revenue;
        record.currency = "USD";
    }
    record.adNetwork = impression.adNetwork;
    record.adUnit = impression.adUnit;
    record.placement = impression.placement;
    record.callbackParameters = {{"ad_format", impression.instanceName},
                                 {"instance_name", impression.instanceName},
                                 {"instance_id", impression.instanceId},
                                 {"auction_id", impression.auctionId}};
    if (auto* attribution = World().Services().Find<platform::Attribution>())
        attribution->TrackAdRevenue(record);
    else
        log_->warn("ad revenue is not tracked: this host has no attribution service");
    // Analytics gets the network's data as it came, whether or not attribution took the record.
    Velmora::IronsourceAdRevenueEvent(impression.allData);
}

void QNAdvertisementManager::SuccessResponse(std::string_view responseJson) {
    std::string error;
    const auto response = ParseRevenueResponse(responseJson, error);
    if (!response) {
        log_->error("SuccessResponse: the revenue answer is not usable: {}", error);
        return;
    }
    // Either flag is enough to send the event. An answer with both false or absent, such as an
    // empty object, is valid and ends here without a log line.
    if (!response->update_conversion && !response->send_false_events) return;
    Velmora::Event("update_conversion_value_event",
                   VelmoraSDK::VelmoraState::Of(World()).monitoring.CurrentLevel(),
                   VelmoraSDK::Params::New()
                       .Set("value", response->value)
                       .Set("d0_rev", static_cast<double>(response->d0_rev)));
}

}  // namespace QuillonGames::Advertisements
