#pragma once

#include "platform/simulated/SettingsFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// How the simulated ad network behaves: how long it takes, how often it has
// an ad, how viewers watch, and what an impression earns. Times are seconds
// of the world's unscaled clock; shares are between 0 and 1. The defaults are
// those of a casual game on a mediated network.
struct SimulatedAdSettings {
    // From Init to the ready report.
    double startDelay = 1.5;
    // Each load takes a time drawn between the two.
    double loadDelayMin = 1;
    double loadDelayMax = 4;
    // Share of loads that find an ad.
    double fillShare = 0.9;
    // Share of shows of a loaded ad that fail to play.
    double showFailShare = 0.02;
    // How long an interstitial lasts before its viewer closes it.
    double interstitialLength = 5;
    double rewardedLength = 30;
    // Share of rewarded videos the viewer closes before their end.
    double closedEarlyShare = 0.1;
    // Share of rewards the network reports after the video's close.
    double rewardAfterCloseShare = 0.1;
    // The wait before the network loads a rewarded video again after no fill.
    double rewardedRetryDelay = 10;
    // A shown banner makes another impression this often; 0 is never.
    double bannerRefreshInterval = 30;
    // US dollars per impression; none leaves that kind unpriced.
    std::optional<double> interstitialRevenue = 0.012;
    std::optional<double> rewardedRevenue = 0.025;
    std::optional<double> bannerRevenue = 0.0008;
    // The networks an impression is drawn from, in even shares.
    std::vector<std::string> adNetworks = {"ironSource", "AppLovin", "UnityAds"};

    // Why these values cannot run a network (a share outside 0..1, a time
    // outside 0 to kMaxSettingsSeconds, a minimum above its maximum, a negative
    // revenue, no network to draw, too many networks or too long a name), or
    // empty. Names none of the texts.
    std::string Problem() const;

    bool operator==(const SimulatedAdSettings&) const = default;
};

using LoadedAdSettings = LoadedSettings<SimulatedAdSettings>;

// Reads one object of the members above by their names ({"fillShare": 0.9,
// "bannerRevenue": null, "adNetworks": ["ironSource"], ...}); a member left
// out keeps its default, an unknown one or one of the wrong type is an error.
LoadedAdSettings LoadSimulatedAdSettings(const std::filesystem::path& file);

}  // namespace platform
