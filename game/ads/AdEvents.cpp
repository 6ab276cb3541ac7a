/*
 * Gives the ad enums the fixed texts that watchers read, and hands out the world's set of ad
 * signals, created at the first request so that whoever announces and whoever listens may come in
 * either order.
 */
#include "game/ads/AdEvents.h"

#include "engine/Engine.h"
#include "engine/ServiceRegistry.h"
#include "game/ads/QNAdvertisementManager.h"

namespace game {

std::string_view RewardedResultName(QuillonGames::Advertisements::QNRewardedAdResult result) {
    using QuillonGames::Advertisements::QNRewardedAdResult;
    switch (result) {
        case QNRewardedAdResult::Finished:
            return "Finished";
        case QNRewardedAdResult::Skipped:
            return "Skipped";
        case QNRewardedAdResult::Failed:
            return "Failed";
    }
    // Reached only by a value outside the enumerators, such as a number cast to the enum.
    return "unknown";
}

std::string_view InterstitialChoiceName(InterstitialChoice choice) {
    switch (choice) {
        case InterstitialChoice::Shown:
            return "shown";
        case InterstitialChoice::NoAds:
            return "no-ads";
        case InterstitialChoice::Interval:
            return "interval";
        case InterstitialChoice::NotReady:
            return "not ready";
    }
    return "unknown";
}

AdEvents& AdEvents::Of(engine::Engine& world) { return world.Services().GetOrCreate<AdEvents>(); }

}  // namespace game
