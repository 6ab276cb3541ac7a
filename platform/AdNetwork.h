#pragma once

#include "engine/Signal.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The ad formats the network is started with.
enum class AdFormat { RewardedVideo, Interstitial, Banner };

// Why a load or a show failed, as the network says it.
struct AdError {
    int code = 0;
    std::string description;
};

// The placement a rewarded video paid out for.
struct AdPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

// One ad impression as the network reports it.
struct ImpressionData {
    // None when the network did not price the impression.
    std::optional<double> revenue;
    // How the revenue was found ("BID", "RATED", ...).
    std::string precision;
    std::string adNetwork;
    // "rewarded_video", "interstitial" or "banner".
    std::string adUnit;
    std::string placement;
    std::string instanceName;
    std::string instanceId;
    std::string auctionId;
    // The whole record as one JSON text, as the network hands it over.
    std::string allData;
};

// The ad-mediation network: interstitials, rewarded videos and a banner.
// Every report is raised on the main thread; a listener tied to an object
// goes with it. Listeners of one report run in the order they connected.
class AdNetwork {
public:
    virtual ~AdNetwork();

    // The network's own name and version, for the analytics records.
    virtual std::string_view Name() const = 0;
    virtual std::string_view Version() const = 0;

    // Whether the player agreed to personalised ads; told before Init.
    virtual void SetConsent(bool consent) = 0;
    // Starts the network; `ready` follows once, later.
    virtual void Init(std::string_view appKey, std::span<const AdFormat> formats) = 0;
    // `interstitialReady` or `interstitialLoadFailed` follows.
    virtual void LoadInterstitial() = 0;
    // True only when one can be shown now.
    virtual bool IsInterstitialReady() const = 0;
    // `interstitialOpened` and later `interstitialClosed`, or `interstitialShowFailed`.
    virtual void ShowInterstitial() = 0;
    // True only when one can be shown now.
    virtual bool IsRewardedVideoAvailable() const = 0;
    // `rewardedOpened`, `rewardedEnded`, `rewardedRewarded` when earned and
    // `rewardedClosed` (the reward may come after the close), or `rewardedShowFailed`.
    virtual void ShowRewardedVideo() = 0;
    // A standard-size banner at the bottom: `bannerLoaded` or `bannerLoadFailed`.
    virtual void LoadBanner() = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    virtual void OnApplicationPause(bool paused) = 0;

    engine::Signal<> ready{"AdNetwork.ready"};
    engine::Signal<> interstitialReady{"AdNetwork.interstitialReady"};
    engine::Signal<const AdError&> interstitialLoadFailed{"AdNetwork.interstitialLoadFailed"};
    engine::Signal<> interstitialOpened{"AdNetwork.interstitialOpened"};
    engine::Signal<> interstitialClosed{"AdNetwork.interstitialClosed"};
    engine::Signal<const AdError&> interstitialShowFailed{"AdNetwork.interstitialShowFailed"};
    engine::Signal<> interstitialClicked{"AdNetwork.interstitialClicked"};
    engine::Signal<> rewardedOpened{"AdNetwork.rewardedOpened"};
    engine::Signal<> rewardedEnded{"AdNetwork.rewardedEnded"};
    engine::Signal<const AdPlacement&> rewardedRewarded{"AdNetwork.rewardedRewarded"};
    engine::Signal<> rewardedClosed{"AdNetwork.rewardedClosed"};
    engine::Signal<const AdError&> rewardedShowFailed{"AdNetwork.rewardedShowFailed"};
    engine::Signal<> bannerLoaded{"AdNetwork.bannerLoaded"};
    engine::Signal<const AdError&> bannerLoadFailed{"AdNetwork.bannerLoadFailed"};
    engine::Signal<> bannerClicked{"AdNetwork.bannerClicked"};
    // The network priced an impression; `impressionSucceeded` reports the same impression.
    engine::Signal<const ImpressionData&> impressionDataReady{"AdNetwork.impressionDataReady"};
    engine::Signal<const ImpressionData&> impressionSucceeded{"AdNetwork.impressionSucceeded"};
};

}  // namespace platform
