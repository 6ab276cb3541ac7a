#pragma once

#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "platform/AdNetwork.h"

#include <spdlog/logger.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace QuillonGames::Advertisements {

// The result of one rewarded video.
enum class QNRewardedAdResult : std::int32_t { Failed = 0, Skipped = 1, Finished = 2 };

// The revenue answer a native component may send the facade by name.
struct AdRevenueResponse {
    bool update_conversion = false;
    bool send_false_events = false;
    std::int32_t value = 0;
    float d0_rev = 0;
};

// What the facade raises for anyone who listens, one set per world.
struct QNAdvertisementNotifications {
    engine::Signal<> OnQuillonAdsSdkInitializedEvent{"OnQuillonAdsSdkInitializedEvent"};
    engine::Signal<> OnQuillonAdsAdLoadedEvent{"OnQuillonAdsAdLoadedEvent"};
    engine::Signal<const std::string&> OnQuillonAdsAdFailedEvent{"OnQuillonAdsAdFailedEvent"};
    engine::Signal<> OnQuillonAdsAdClickedEvent{"OnQuillonAdsAdClickedEvent"};
    engine::Signal<const platform::AdError&> OnQuillonAdsInterstitialFailedEvent{
        "OnQuillonAdsInterstitialFailedEvent"};
    engine::Signal<> OnQuillonAdsInterstitialShownEvent{"OnQuillonAdsInterstitialShownEvent"};
    engine::Signal<> OnQuillonAdsInterstitialDismissedEvent{
        "OnQuillonAdsInterstitialDismissedEvent"};
    engine::Signal<> OnQuillonAdsInterstitialClickedEvent{"OnQuillonAdsInterstitialClickedEvent"};
    engine::Signal<> OnQuillonAdsRewardedVideoShownEvent{"OnQuillonAdsRewardedVideoShownEvent"};
    engine::Signal<> OnQuillonAdsRewardedVideoFailedToPlayEvent{
        "OnQuillonAdsRewardedVideoFailedToPlayEvent"};
    engine::Signal<const platform::AdPlacement&> OnQuillonAdsRewardedVideoReceivedRewardEvent{
        "OnQuillonAdsRewardedVideoReceivedRewardEvent"};
    engine::Signal<> OnQuillonAdsRewardedVideoClosedEvent{"OnQuillonAdsRewardedVideoClosedEvent"};
};

// The ad-mediation facade between the game and the ad network: starts the
// network with the application key, keeps an interstitial loaded, retries
// failed loads on the "retry_periods" schedule in real time, turns a rewarded
// video's reports into one result, loads the banner, forwards each
// impression's revenue to attribution and analytics, and reports its own
// activity as ad events. One per world, kept across scene loads; a later copy
// removes its own object. Without an ad network, or with a malformed key, it
// logs why and never becomes ready.
//
// Some networks report a video's reward after its close. A close without the
// reward therefore waits kLateRewardSeconds of real time for it: the result
// is Finished when it comes, Skipped when it does not (or when the next video
// opens or fails first). No rewarded video is available meanwhile.
class QNAdvertisementManager : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<QNAdvertisementManager>& type);

    // The registered facade; made on a new object of its own when the world has none.
    static QNAdvertisementManager* Instance();
    // The current world's notifications.
    static QNAdvertisementNotifications& Notifications();
    static QNAdvertisementNotifications& Notifications(engine::Engine& world);

    // Whether `appKey` has the form of an application key: nine lowercase hexadecimal digits.
    static bool IsWellFormedAppKey(std::string_view appKey);

    static constexpr float kLateRewardSeconds = 0.5f;

    bool isRewardAvailable = false;
    bool isMediationInitialized = false;
    bool hasInitMediationStarted = false;
    engine::Signal<QNRewardedAdResult> rewardedAdResultCallback{"rewardedAdResultCallback"};
    engine::Signal<> onInterstitialAdClosedEvent{"onInterstitialAdClosedEvent"};
    engine::Signal<> onInterstitialAdOpenedEvent{"onInterstitialAdOpenedEvent"};
    std::string _appKey;
    int bannerRequestTimerIndex = 0;
    int interstitialRequestTimerIndex = 0;
    // None until init.
    std::optional<std::vector<std::int32_t>> timers;
    std::vector<std::string> defaultTimerList{"2", "4", "8", "16"};

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    void init(std::string_view appKey);
    bool isRewardedVideoAvailable();
    void showRewardedVideo();
    bool isInterstitialReady();
    void showInterstitial();
    void loadInterstitial();
    void loadBanner();
    void showBanner();
    void hideBanner();
    void destroyBanner();
    void SuccessResponse(std::string_view responseJson);

private:
    platform::AdNetwork* Network() const;
    // The marker of the operations that need the network's ready report.
    bool WhenReady();
    void StartMediation();
    void OnReady();
    engine::Routine AnnounceReady();
    engine::Routine RequestInterstitialAfter(float seconds);
    void RequestInterstitial();
    // Waits the period at `index`, moves `index` on, then calls `load`.
    engine::Routine RetryLoad(int QNAdvertisementManager::*index,
                              void (QNAdvertisementManager::*load)());
    void OnImpressionData(const platform::ImpressionData& impression);
    engine::Routine AwaitLateReward();
    // Delivers the result of a close that waits for its reward, if one does.
    void SettleClose();

    std::shared_ptr<spdlog::logger> log_;
    // The ready announcement has been raised, so a rewarded result has a taker.
    bool announced_ = false;
    // Between a rewarded video's opened and closed reports.
    bool rewardedOnScreen_ = false;
    // A close without its reward waits for a late one.
    bool closePending_ = false;
    engine::RoutineId lateReward_ = 0;
};

}  // namespace QuillonGames::Advertisements
