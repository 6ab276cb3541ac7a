#pragma once

#include "engine/Signal.h"
#include "game/level/RewardedPlacements.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace QuillonGames::Advertisements {
enum class QNRewardedAdResult : std::int32_t;
}

namespace game {

// A reward type's name is the placements' (RewardTypeName, RewardedPlacements.h).
// "Finished", "Skipped", "Failed".
std::string_view RewardedResultName(QuillonGames::Advertisements::QNRewardedAdResult result);

// A rewarded video asked for.
struct RewardedRequest {
    RewardType type{};
    // False: none was available, and only the request's event went out.
    bool shown = false;
};

// What the result of one rewarded video did.
struct RewardedOutcome {
    RewardType type{};
    QuillonGames::Advertisements::QNRewardedAdResult result{};
    // What was stored: "Money +100", "StartLevel 5", "pack 3", ...; empty for nothing.
    std::string granted;
};

enum class InterstitialChoice { Shown, NoAds, Interval, NotReady };

// "shown", "no-ads", "interval", "not ready".
std::string_view InterstitialChoiceName(InterstitialChoice choice);

// How the ad manager answered a win- or lose-screen press. The level
// controller's gate comes first and, when it goes on directly, never asks.
struct InterstitialDecision {
    InterstitialChoice choice = InterstitialChoice::Shown;
    // From the lose screen: the level is replayed instead of left.
    bool restart = false;
    // Game-clock seconds since the last pass, and the interval they are held to.
    double elapsed = 0;
    float interval = 0;
};

// The end of an interstitial, as the ad network reported it.
struct InterstitialEnd {
    // The network could not show it; the manager goes on as after a close.
    bool showFailed = false;
    bool restart = false;
    // This end left (or replayed) the level; false when it had been left already.
    bool left = false;
};

// What the ad manager of a world announces, for hosts that watch a run.
struct AdEvents {
    engine::Signal<const RewardedRequest&> rewardedRequested{"rewardedRequested"};
    engine::Signal<const RewardedOutcome&> rewardedResult{"rewardedResult"};
    engine::Signal<const InterstitialDecision&> interstitialDecided{"interstitialDecided"};
    engine::Signal<const InterstitialEnd&> interstitialEnded{"interstitialEnded"};

    static AdEvents& Of(engine::Engine& world);
};

}  // namespace game
