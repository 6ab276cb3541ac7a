#pragma once

namespace game {

// What the level flow and the shop ask of the ad manager, which sits above
// them both. The ad manager registers itself as the world's
// engine::WorldInstance<AdRequests> when it is created; until one does,
// nobody answers.
class AdRequests {
public:
    virtual ~AdRequests();

    // Shows an interstitial when one is due and loads the next level when it
    // closes, or loads it at once.
    virtual void showInterstitial() = 0;
    // The same, then replays the level.
    virtual void showInterstitialRetry() = 0;
    // A rewarded video that, watched to the end, replays the race.
    virtual void showRewardedRestartRace() = 0;
    // A rewarded video that, watched to the end, unlocks car pack x and makes
    // it the one in use; asked for by the shop.
    virtual void showRewardedPackClaimShopEvent(int x) = 0;
};

}  // namespace game
