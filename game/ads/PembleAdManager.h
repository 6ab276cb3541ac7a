#pragma once

#include "engine/Behaviour.h"
#include "game/ads/QNAdvertisementManager.h"
#include "game/level/AdRequests.h"
#include "game/level/RewardedPlacements.h"
#include "platform/AdNetwork.h"

#include <spdlog/logger.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace game {

class UiHandler;

// The game's ad manager: starts the ad facade with the application key,
// requests the banner, trades rewarded videos for upgrades, money, car
// offers, packs and race restarts, and paces interstitials between levels by
// game-clock time. One per world, kept across scene loads; a later copy
// removes its own object. It is also the level flow's game::AdRequests. Its
// rewarded videos are the placements of kRewardedPlacements: each row's
// request is an operation of its own, and a row says how its video pays.
//
// Without a level controller (the shop scene) the analytics hooks' events are
// still sent, and what would act on the level scene (the next level, a
// reload, the banner layout, the offer's decline button) is skipped and
// logged. What it decides is announced on AdEvents.
class PembleAdManager : public engine::Behaviour, public AdRequests {
public:
    using QNRewardedAdResult = QuillonGames::Advertisements::QNRewardedAdResult;

    static void Describe(engine::ComponentTypeBuilder<PembleAdManager>& type);

    // The registered manager of the current world, or none.
    static PembleAdManager* Instance();

    // From the build settings ("adAppKey"), when created.
    std::string _appKey;
    // Game-clock seconds an interstitial waits for after the last pass.
    float interstitialInterval = 0;
    int moneyGain = 0;
    bool willCarChange = false;
    // The game clock at the last pass or granted reward.
    double startTime = 0;
    bool isRestart = false;
    // 0: the pack due at the current level.
    int claimPackShop = 0;
    bool packSourceShop = false;
    // One manager per world, so the pending reward is the world's.
    RewardType currentType = RewardType::CashReward;

    void Awake() override;
    void OnApplicationPause(bool paused) override;

    void showRewardedCashGain(int cash);
    void showRewardedLevelButton();
    void showRewardedIncomeButton();
    void showRewardedNearMissButton();
    void showRewardedOffer(bool willChange);
    void showRewardedPackClaimShop(int x);
    void showRewardedPackClaimShopEvent(int x) override;
    void showRewardedRestartRace() override;

    void RewardedAdResultCallBack(QNRewardedAdResult result);
    void CashReward();
    void LevelReward();
    void IncomeReward();
    void NearMissReward();
    void OfferReward();
    // Claim 0 unlocks the pack due at the current level: five levels a pack,
    // and pack 8 from level number 40 on. A pack outside 1 to 8 is granted
    // nothing, and logged.
    void PackReward();
    void RestartRaceLevel();
    void ReloadLevel();
    void PackRewardShop(int x);
    void OnSdkInit();

    void showInterstitial() override;
    void showInterstitialRetry() override;
    void OnInterOpened();
    // Closing and failing to show end alike: the time scale back to 1, the level left.
    void OnInterClosed();
    void OnInterShowFailed(const platform::AdError& error);
    // Leaves the level for the interstitial the manager asked for, once the
    // interval has passed; a second call for the same one does nothing.
    void interstitialClosed();

private:
    // Calls from scenes by name give their number or flag as text: the
    // request of kRewardedPlacements[I] as its kind reads one, and a grant
    // its pack.
    template <std::size_t I>
    void AskByName(std::string_view argument);
    void PackRewardShopByName(std::string_view argument);

    double GameClock() const;
    bool OwnsNoAds() const;
    int LevelNumberNow() const;
    UiHandler* LevelController() const;
    void SubscribeNetwork();
    void Send(const PlacementEvent& event);
    void AskCash(const RewardedPlacement& placement, int cash);
    void AskOffer(const RewardedPlacement& placement, bool willChange);
    void AskPack(const RewardedPlacement& placement, int x);
    void Request(const RewardedPlacement& placement);
    // A request whose video could pay nothing: its event is sent, its fields
    // are left as they were, and no video is shown.
    void Refuse(const RewardedPlacement& placement, std::string_view request);
    // The placement of currentType: the one last asked for when it is of
    // that kind, else the kind's first; none for a kind no row has.
    const RewardedPlacement* PendingPlacement() const;
    void Pay(const RewardedPlacement& placement);
    void GoOnUnpaid(const RewardedPlacement& placement);
    // The paid event of the placement being paid, or of the reward's own
    // placement when the reward is called by name.
    void SendPaid(const RewardedPlacement& own);
    void UpgradeReward(std::string_view level, std::string_view watched,
                       const RewardedPlacement& own);
    // Whether a claim can unlock the pack; logged when it cannot.
    bool Claimable(int pack, std::string_view grant) const;
    int PackDueNow() const;
    void Grant(std::string granted);
    void PressDecline(bool fromShop);
    void RedrawShop();
    void Decide(bool restart);
    // The next level or a replay through the level controller.
    void Leave(bool replay);
    void Reload();
    bool LeaveAfterInterstitial();
    void EndInterstitial(bool showFailed);
    void OnBannerLoaded();

    std::shared_ptr<spdlog::logger> log_;
    bool sdkReady_ = false;
    // An interstitial was asked for and the level waits for its end.
    bool awaitingInterstitial_ = false;
    // The time scale is 0 because an interstitial opened.
    bool pausedForInterstitial_ = false;
    // What the reward being applied stored, for its announcement.
    std::string granted_;
    // The placement of the latest request, and the one whose video is being paid.
    const RewardedPlacement* pending_ = nullptr;
    const RewardedPlacement* paying_ = nullptr;
};

}  // namespace game
