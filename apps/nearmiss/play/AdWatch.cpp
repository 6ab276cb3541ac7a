/*
 * Listens to four ad signals of the world from construction on and turns what they announce into
 * report lines and summary counts as the run goes. Impressions and revenue come from the simulated
 * network instead, read once when the run is closed. The handlers write to the caller's report and
 * summary, so both must outlive this object.
 */
#include "apps/nearmiss/play/AdWatch.h"

#include "game/ads/AdEvents.h"
#include "game/ads/QNAdvertisementManager.h"
#include "platform/simulated/SimulatedAdNetwork.h"

#include <string>

namespace cli {

namespace {
using QuillonGames::Advertisements::QNRewardedAdResult;
}  // namespace

AdWatch::AdWatch(engine::Engine& world, PlayReport& report, AdSummary& summary,
                 const platform::SimulatedAdNetwork* network)
    : summary_(summary), network_(network) {
    game::AdEvents& ads = game::AdEvents::Of(world);
    requested_ = ads.rewardedRequested.ConnectScoped([&](const game::RewardedRequest& request) {
        // Only requests that could not be shown are counted and reported here; what came of a
        // video is left to the result handler below.
        if (request.shown) return;
        ++summary_.videosUnavailable;
        report.Ad({"rewarded", std::string(game::RewardTypeName(request.type)), "unavailable", {}});
    });
    result_ = ads.rewardedResult.ConnectScoped([&](const game::RewardedOutcome& outcome) {
        switch (outcome.result) {
            case QNRewardedAdResult::Finished:
                ++summary_.videosFinished;
                // A finished video can come with nothing granted, so rewardsGranted may be lower
                // than videosFinished.
                if (!outcome.granted.empty()) ++summary_.rewardsGranted;
                break;
            case QNRewardedAdResult::Skipped:
                ++summary_.videosSkipped;
                break;
            case QNRewardedAdResult::Failed:
                ++summary_.videosFailed;
                break;
        }
        report.Ad({"rewarded", std::string(game::RewardTypeName(outcome.type)),
                   std::string(game::RewardedResultName(outcome.result)), outcome.granted});
    });
    // A decision is reported but not counted: a shown interstitial enters the summary only when it
    // ends.
    decided_ = ads.interstitialDecided.ConnectScoped([&](const game::InterstitialDecision& d) {
        const bool shown = d.choice == game::InterstitialChoice::Shown;
        report.Ad(
            {"interstitial",
             {},
             shown ? "shown" : "skipped: " + std::string(game::InterstitialChoiceName(d.choice)),
             {}});
    });
    ended_ = ads.interstitialEnded.ConnectScoped([&](const game::InterstitialEnd& end) {
        // An interstitial decided as shown whose display then fails gives two lines, "shown" and
        // "show failed", and adds nothing to the count.
        if (!end.showFailed) ++summary_.interstitialsShown;
        report.Ad({"interstitial", {}, end.showFailed ? "show failed" : "closed", {}});
    });
}

void AdWatch::Closed() {
    // Without a simulated network the summary's impressions and revenue stay as they were.
    if (!network_) return;
    const platform::AdCounts total = network_->Total();
    summary_.impressions = total.impressions;
    summary_.revenue = total.revenue;
}

}  // namespace cli
