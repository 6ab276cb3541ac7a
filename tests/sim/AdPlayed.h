#pragma once

#include "engine/Log.h"
#include "engine/ServiceRegistry.h"
#include "platform/simulated/SimulatedAdNetwork.h"
#include "sim/PlayerProfile.h"
#include "support/PilotedWorld.h"

#include <memory>

namespace sim_testing {

// A network that always fills at once and plays every ad to its end.
inline platform::SimulatedAdSettings Dependable(double fill = 1) {
    platform::SimulatedAdSettings ads;
    ads.startDelay = 0;
    ads.loadDelayMin = ads.loadDelayMax = 0;
    ads.fillShare = fill;
    ads.showFailShare = ads.closedEarlyShare = ads.rewardAfterCloseShare = 0;
    ads.interstitialLength = 1;
    ads.rewardedLength = 2;
    ads.bannerRefreshInterval = 0;
    return ads;
}

inline sim::PlayerProfile Never() {
    sim::PlayerProfile profile;
    profile.name = "test";
    profile.startPauseMin = profile.buttonPauseMin = 0.2;
    profile.startPauseMax = profile.buttonPauseMax = 0.4;
    return profile;
}

// The game from its boot scene, with the ad manager and a simulated network,
// played by an autopilot.
struct AdPlayed : testing_support::PilotedWorld {
    AdPlayed(sim::PlayerProfile profile, platform::SimulatedAdSettings ads, std::uint64_t seed = 1)
        : PilotedWorld(std::move(profile), seed),
          network(std::make_shared<platform::SimulatedAdNetwork>(world, ads, 5, world.Log("ads"))) {
        world.Services().Provide<platform::AdNetwork>(network);
        world.Services().Provide<platform::SimulatedAdNetwork>(network);
        // The service answers the purchase check alone, and allows purchases.
        settings->analyticsBaseUrl = service.Url("/game");
        service.SetAnswer("/game/v2/user/iap/status", 200,
                          R"({"is_banned":false,"message":"","link":""})");
        Scene(1);
    }

    // Until the scene of level index `index` in the opening run is loaded.
    bool UntilLevelIndex(int index) { return UntilScene(index + 2); }

    std::shared_ptr<platform::SimulatedAdNetwork> network;
};

}  // namespace sim_testing
