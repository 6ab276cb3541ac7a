#pragma once

namespace engine {
class Engine;
}

namespace game {

// What the level flow asks of the ad manager. The ad manager registers itself
// with its world when it is created; until one does, nobody answers.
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

    // The one registered in the current world, or none.
    static AdRequests* Registered();
    static void Register(engine::Engine& world, AdRequests* requests);
    static void Unregister(engine::Engine& world, AdRequests* requests);
};

}  // namespace game
