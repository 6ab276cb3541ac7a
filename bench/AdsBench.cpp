#include "bench/PlayWorld.h"
#include "engine/Transform.h"
#include "game/ads/AdEvents.h"
#include "game/ads/PembleAdManager.h"
#include "game/ads/QNAdvertisementManager.h"
#include "game/level/UiHandler.h"

#include <benchmark/benchmark.h>

namespace {

// A network that fills at once and plays each video to its end in no time,
// so what is left is the machine's own work.
platform::SimulatedAdSettings Instant() {
    platform::SimulatedAdSettings ads;
    ads.startDelay = 0;
    ads.loadDelayMin = ads.loadDelayMax = 0;
    ads.fillShare = 1;
    ads.showFailShare = ads.closedEarlyShare = ads.rewardAfterCloseShare = 0;
    ads.rewardedLength = 0;
    ads.bannerRefreshInterval = 0;
    return ads;
}

// A car offer's rewarded video in the first level scene of `nearmiss play`,
// from the request to the granted reward: the manager's request, the
// facade, the simulated network's reports, the reward stored, its analytics
// record queued, the offer's decline pressed. The frames it takes are
// counted in its time: they are what the video costs the machine besides its
// simulated length.
void BM_RewardedVideoRequestToReward(benchmark::State& state) {
    bench::FirstLevelWorld play("nearmiss-ads-bench", Instant());
    if (!play.Error().empty()) {
        state.SkipWithError(play.Error().c_str());
        return;
    }
    engine::Engine& world = play.World();
    // The ad manager is announced by now.
    game::PembleAdManager* ads = game::PembleAdManager::Instance();
    game::UiHandler* level = game::UiHandler::Instance();
    engine::Transform* offer = level ? level->Owner().Transform().Find("Offer") : nullptr;
    if (!ads || !offer) {
        state.SkipWithError("no ad manager or no car offer in the first level");
        return;
    }
    int granted = 0;
    auto results = game::AdEvents::Of(world).rewardedResult.ConnectScoped(
        [&](const game::RewardedOutcome& outcome) { granted += outcome.granted.empty() ? 0 : 1; });
    std::int64_t frames = 0;
    auto* facade = QuillonGames::Advertisements::QNAdvertisementManager::Instance();
    for (auto _ : state) {
        // The next video's load is simulated waiting, not the video's cost.
        state.PauseTiming();
        for (int wait = 0; !facade->isRewardedVideoAvailable() && wait < 600; ++wait)
            world.Step(1.0f / 60);
        state.ResumeTiming();
        offer->Owner().SetActive(true);
        const int before = granted;
        ads->showRewardedOffer(false);
        // A video pays within a few frames; far more means it never will.
        for (int wait = 0; granted == before && wait < 600; ++wait) {
            world.Step(1.0f / 60);
            ++frames;
        }
        if (granted == before) {
            state.SkipWithError("a video paid nothing within 600 frames");
            break;
        }
    }
    state.counters["frames_per_video"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    results.Disconnect();
}
BENCHMARK(BM_RewardedVideoRequestToReward)->Unit(benchmark::kMicrosecond);

}  // namespace
