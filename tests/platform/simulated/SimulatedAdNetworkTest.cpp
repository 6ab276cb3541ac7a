/*
 * Drives a simulated ad network through its public calls and checks what it reports, when, and how
 * it counts. Start builds the network, connects a listener to its signals and only then calls
 * Init, so the reports land in heard with their time on the unscaled clock. Calls such as a load
 * or a show only set things going; the world has to be stepped before their reports arrive. Most
 * tests use settings whose random draws have one possible outcome, so exact times and orders can
 * be expected, and the seeded session at the end covers the default settings.
 */
#include "engine/Log.h"
#include "engine/Time.h"
#include "platform/simulated/SimulatedAdNetwork.h"

#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr AdFormat kAllFormats[] = {AdFormat::RewardedVideo, AdFormat::Interstitial,
                                    AdFormat::Banner};

// Nothing left to chance: ready at 1 s, every load 2 s and filled, every
// rewarded video watched to its end with the reward before the close.
SimulatedAdSettings Certain() {
    SimulatedAdSettings settings;
    settings.startDelay = 1;
    // Equal bounds leave nothing to draw: a load asked for at 1 s ends at 3 s.
    settings.loadDelayMin = 2;
    settings.loadDelayMax = 2;
    // A share of 1 or 0 settles a draw whatever the seed, so tests change a single share to force
    // one outcome.
    settings.fillShare = 1;
    settings.showFailShare = 0;
    settings.closedEarlyShare = 0;
    settings.rewardAfterCloseShare = 0;
    // Zero turns refreshing off, so a loaded banner gives its first impression and no more.
    settings.bannerRefreshInterval = 0;
    return settings;
}

// One report as a listener got it: the signal's name, followed by the code where the signal
// carries an AdError, as in "interstitialLoadFailed 509", and the unscaled time at which it came.
struct Heard {
    std::string report;
    double at;
};

struct SimulatedAdNetworkTest : ::testing::Test, testing_support::TestWorld {
    using testing_support::TestWorld::Run;

    // Calling it again in one test replaces the network but neither resets the world's clock nor
    // empties heard, so a test with several cases clears heard itself and measures times from a
    // point of its own.
    void Start(const SimulatedAdSettings& settings, std::uint64_t seed = 1,
               std::span<const AdFormat> formats = kAllFormats) {
        network = std::make_unique<SimulatedAdNetwork>(world, settings, seed, world.Log("ads"));
        SimulatedAdNetwork& n = *network;
        Listen(n.ready, "ready");
        Listen(n.interstitialReady, "interstitialReady");
        Listen(n.interstitialLoadFailed, "interstitialLoadFailed");
        Listen(n.interstitialOpened, "interstitialOpened");
        Listen(n.interstitialClosed, "interstitialClosed");
        Listen(n.interstitialShowFailed, "interstitialShowFailed");
        Listen(n.rewardedOpened, "rewardedOpened");
        Listen(n.rewardedEnded, "rewardedEnded");
        Listen(n.rewardedRewarded, "rewardedRewarded");
        Listen(n.rewardedClosed, "rewardedClosed");
        Listen(n.rewardedShowFailed, "rewardedShowFailed");
        Listen(n.bannerLoaded, "bannerLoaded");
        Listen(n.bannerLoadFailed, "bannerLoadFailed");
        Listen(n.impressionDataReady, "impressionDataReady");
        Listen(n.impressionSucceeded, "impressionSucceeded");
        // A second listener on the same signal keeps the data itself, since Listen notes only the
        // name.
        n.impressionDataReady.Connect(
            [this](const ImpressionData& data) { impressions.push_back(data); });
        n.Init("app-key", formats);
    }

    // Takes a signal of any arguments and drops them. The name is copied into the listener, which
    // is called long after this function has returned.
    template <class... Args>
    void Listen(engine::Signal<Args...>& signal, std::string name) {
        signal.Connect([this, name](Args...) { heard.push_back({name, Now()}); });
    }
    // For a signal of one AdError this overload fits as well as the template does, and C++ then
    // prefers the one that is no template, so the code gets into the report.
    void Listen(engine::Signal<const AdError&>& signal, std::string name) {
        signal.Connect([this, name](const AdError& error) {
            heard.push_back({name + " " + std::to_string(error.code), Now()});
        });
    }

    // The unscaled clock, as the network's delays run on it even while the time scale is 0.
    double Now() const { return world.Time().UnscaledTime(); }

    // The reports heard from position `from` on.
    std::vector<std::string> Reports(std::size_t from = 0) const {
        std::vector<std::string> names;
        for (std::size_t i = from; i < heard.size(); ++i) names.push_back(heard[i].report);
        return names;
    }

    std::unique_ptr<SimulatedAdNetwork> network;
    std::vector<Heard> heard;
    std::vector<ImpressionData> impressions;
};

TEST_F(SimulatedAdNetworkTest, StartAndLoadDelaysRunOnTheUnscaledClockWhileTimeStands) {
    world.Time().SetTimeScale(0);
    // The list is a temporary that ends with this statement, so the span made from it is valid
    // only during Start.
    Start(Certain(), 1, std::vector<AdFormat>{AdFormat::Interstitial});
    // Stops one step short of the start delay of 1 s, so the load below comes too early and is
    // dropped rather than kept for later.
    Run(0.75, 0.25);
    network->LoadInterstitial();
    EXPECT_FALSE(network->IsInterstitialReady());
    EXPECT_TRUE(log->Contains("LoadInterstitial before ready is ignored"));

    Run(0.25, 0.25);
    ASSERT_THAT(Reports(), ElementsAre("ready"));
    // Exact comparison works because steps of 0.25 s add up without rounding in binary.
    EXPECT_EQ(heard[0].at, 1.0);
    network->LoadInterstitial();
    Run(2, 0.25);
    ASSERT_THAT(Reports(), ElementsAre("ready", "interstitialReady"));
    // Asked for at 1 s, plus the load delay of 2 s.
    EXPECT_EQ(heard[1].at, 3.0);
    EXPECT_TRUE(network->IsInterstitialReady());
    // Proves that the game clock stood still, so the two delays above cannot have run on it.
    EXPECT_EQ(world.Time().GameTime(), 0);
}

TEST_F(SimulatedAdNetworkTest, ASecondInitIsLoggedAndIgnored) {
    Start(Certain());
    network->Init("other-key", kAllFormats);
    // Runs far past the start delay, so a second start set off by the second Init would have shown
    // up as another ready.
    Run(10, 0.5);
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(),
                            [](const Heard& h) { return h.report == "ready"; }),
              1);
    EXPECT_TRUE(log->Contains("Init with app key \"other-key\" again is ignored"));
}

TEST_F(SimulatedAdNetworkTest, AFormatItWasNotStartedWithLoadsNothing) {
    Start(Certain(), 1, std::vector<AdFormat>{AdFormat::Interstitial});
    Run(1, 0.5);
    network->LoadBanner();
    Run(10, 0.5);
    EXPECT_THAT(Reports(), ElementsAre("ready"));
    EXPECT_FALSE(network->IsRewardedVideoAvailable());
    // Zero also covers the rewarded video: the network loads that one by itself, but only when
    // started with its format.
    EXPECT_EQ(network->Total().loads, 0);
    EXPECT_TRUE(log->Contains("LoadBanner is ignored: not started with the banner format"));
}

TEST_F(SimulatedAdNetworkTest, AShowWithNothingLoadedFailsAtTheEndOfTheFrameNotInTheCall) {
    SimulatedAdSettings settings = Certain();
    settings.fillShare = 0;
    Start(settings);
    // Before ready, then after it with nothing filled.
    for (double wait : {0.0, 5.0}) {
        // The second pass ends its wait at 5.5 s: ready came at 1 s, and the network's own
        // rewarded video failed to fill at 3 s, so there is still nothing to show.
        Run(wait, 0.5);
        const std::size_t from = heard.size();
        network->ShowInterstitial();
        network->ShowRewardedVideo();
        // Nothing may be reported from inside the show calls, as a host would otherwise be called
        // back in the middle of its own call; the step below delivers both failures.
        EXPECT_EQ(heard.size(), from);
        world.Step(0.5);
        EXPECT_THAT(Reports(from),
                    ElementsAre("interstitialShowFailed 520", "rewardedShowFailed 520"));
    }
    EXPECT_FALSE(network->Showing());
    // A show refused for want of a loaded ad does not count as a show.
    EXPECT_EQ(network->Total().shows, 0);
}

TEST_F(SimulatedAdNetworkTest, AnInterstitialStaysOnTheScreenUntilItsViewerClosesIt) {
    Start(Certain());
    Run(1, 0.5);
    network->LoadInterstitial();
    Run(2, 0.5);
    ASSERT_TRUE(network->IsInterstitialReady());
    const std::size_t from = heard.size();

    network->ShowInterstitial();
    EXPECT_FALSE(network->IsInterstitialReady());
    ASSERT_TRUE(network->Showing());
    EXPECT_EQ(network->Showing()->format, AdFormat::Interstitial);
    EXPECT_EQ(network->Showing()->openedAt, 3.0);
    EXPECT_EQ(network->Showing()->length, 5.0);
    // The network's own rewarded video has been loaded since 3 s, so this show fails because the
    // screen is taken, with code 1023, and not with the 520 of nothing loaded.
    network->ShowRewardedVideo();
    // Runs far past the length of 5 s: the length does not close an interstitial, only CloseAd
    // does.
    Run(60, 0.5);
    EXPECT_THAT(Reports(from), ElementsAre("interstitialOpened", "impressionDataReady",
                                           "impressionSucceeded", "rewardedShowFailed 1023"));

    network->CloseAd();
    // The screen is free as soon as CloseAd returns, while the report of the close waits for the
    // next step.
    EXPECT_FALSE(network->Showing());
    world.Step(0.5);
    EXPECT_EQ(Reports(from).back(), "interstitialClosed");
    EXPECT_EQ(network->Counts(AdFormat::Interstitial),
              (AdCounts{.loads = 1, .fills = 1, .shows = 1, .impressions = 1, .revenue = 0.012}));
    // A show uses up the loaded ad and the network does not load the next interstitial by itself,
    // so this one finds nothing.
    network->ShowInterstitial();
    world.Step(0.5);
    EXPECT_EQ(Reports(from).back(), "interstitialShowFailed 520");
}

TEST_F(SimulatedAdNetworkTest, LoadingWhileLoadedReportsReadyAgainAndWhileLoadingWaits) {
    Start(Certain());
    Run(1, 0.5);
    network->LoadInterstitial();
    // Asked for while the first load is under way, this adds neither a load nor a report of its
    // own.
    network->LoadInterstitial();
    Run(2, 0.5);
    // With an ad already loaded, the call only repeats interstitialReady in the next frame; the
    // count of loads stays at 1.
    network->LoadInterstitial();
    world.Step(0.5);
    EXPECT_THAT(Reports(), ElementsAre("ready", "interstitialReady", "interstitialReady"));
    EXPECT_EQ(network->Counts(AdFormat::Interstitial).loads, 1);
}

TEST_F(SimulatedAdNetworkTest, RewardedReportsComeInTheOrderDrawn) {
    struct Case {
        const char* name;
        double showFailShare;
        double closedEarlyShare;
        double rewardAfterCloseShare;
        std::vector<std::string> reports;
    };
    // The reports that open a rewarded video that does show, shared by the first three cases;
    // after() appends what is particular to each. A failed show has none of them.
    const std::vector<std::string> opened = {"rewardedOpened", "impressionDataReady",
                                             "impressionSucceeded"};
    auto after = [&](std::vector<std::string> rest) {
        std::vector<std::string> all = opened;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    const std::vector<Case> cases = {
        {"reward before close", 0, 0, 0,
         after({"rewardedEnded", "rewardedRewarded", "rewardedClosed"})},
        {"reward after close", 0, 0, 1,
         after({"rewardedEnded", "rewardedClosed", "rewardedRewarded"})},
        {"closed early", 0, 1, 0, after({"rewardedClosed"})},
        {"show fails", 1, 0, 0, {"rewardedShowFailed 1022"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedAdSettings settings = Certain();
        settings.showFailShare = c.showFailShare;
        settings.closedEarlyShare = c.closedEarlyShare;
        settings.rewardAfterCloseShare = c.rewardAfterCloseShare;
        heard.clear();
        Start(settings);
        // Ready at 1 s, and then 2 s for the rewarded video that the network loads without being
        // asked.
        Run(3, 0.5);
        ASSERT_TRUE(network->IsRewardedVideoAvailable());
        const std::size_t from = heard.size();
        // The clock runs on from case to case, so the close is timed from the show and not from
        // zero.
        const double shown = Now();
        network->ShowRewardedVideo();
        EXPECT_FALSE(network->IsRewardedVideoAvailable());
        Run(31, 0.5);
        EXPECT_EQ(Reports(from), c.reports);
        // The last report is the close or, when the reward follows the close, the reward. Both
        // come at the full length of 30 s, so one check serves both orders.
        const double closed = heard.back().at - shown;
        if (c.closedEarlyShare == 1) {
            EXPECT_LT(closed, 30);
        } else if (c.showFailShare == 0) {
            EXPECT_EQ(closed, 30);
        }
        EXPECT_FALSE(network->Showing());
        // The network loads the next one after the close or the failure.
        Run(2.5, 0.5);
        // By now 33.5 s have passed since the show, so the 2 s load is over even for a video that
        // closed at 30 s.
        EXPECT_TRUE(network->IsRewardedVideoAvailable());
    }
}

TEST_F(SimulatedAdNetworkTest, ClosingARewardedVideoBeforeItsEndEndsItWithoutAReward) {
    Start(Certain());
    Run(3, 0.5);
    network->ShowRewardedVideo();
    Run(10, 0.5);
    ASSERT_TRUE(network->Showing());
    EXPECT_EQ(network->Showing()->length, 30);
    const std::size_t from = heard.size();
    // Shown at 3 s and closed at 13 s, the video has 20 of its 30 s left. The report comes with
    // the next step, at 13.5 s.
    network->CloseAd();
    world.Step(0.5);
    EXPECT_THAT(Reports(from), ElementsAre("rewardedClosed"));
    EXPECT_EQ(heard.back().at, 13.5);
    // Runs past 33 s, when the video would have ended, to show that its end and its reward were
    // dropped with the close.
    Run(40, 0.5);
    EXPECT_THAT(Reports(from), ElementsAre("rewardedClosed"));
    EXPECT_TRUE(network->IsRewardedVideoAvailable());
}

TEST_F(SimulatedAdNetworkTest, FillDecidesEveryLoadAndTheNetworkRetriesItsOwnRewardedVideo) {
    struct Case {
        double fillShare;
        std::vector<std::string> reports;
        AdCounts rewarded;
    };
    const std::vector<Case> cases = {
        {0,
         {"ready", "interstitialLoadFailed 509", "bannerLoadFailed 509"},
         // Loads at 1, 13 and 25 s: 2 s each, then 10 s before the next.
         {.loads = 3}},
        {1,
         {"ready", "interstitialReady", "bannerLoaded", "impressionDataReady",
          "impressionSucceeded"},
         {.loads = 1, .fills = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fillShare);
        SimulatedAdSettings settings = Certain();
        settings.fillShare = c.fillShare;
        heard.clear();
        Start(settings);
        Run(1, 0.5);
        network->LoadInterstitial();
        network->LoadBanner();
        // Ends at 30 s on this network's time, between the third rewarded load at 25 s and the
        // fourth, due at 37 s. The failed rewarded loads are counted but not reported, so they do
        // not appear among the reports.
        Run(29, 0.5);
        EXPECT_EQ(Reports(), c.reports);
        EXPECT_EQ(network->IsInterstitialReady(), c.fillShare == 1);
        EXPECT_EQ(network->IsRewardedVideoAvailable(), c.fillShare == 1);
        EXPECT_EQ(network->Counts(AdFormat::RewardedVideo), c.rewarded);
        network.reset();
    }
}

TEST_F(SimulatedAdNetworkTest, ABannerRefreshesWhileShownUntilDestroyed) {
    SimulatedAdSettings settings = Certain();
    settings.bannerRefreshInterval = 10;
    Start(settings);
    Run(1, 0.5);
    network->LoadBanner();
    Run(2, 0.5);  // loaded at 3 s, with its first impression
    network->LoadBanner();
    Run(10, 0.5);  // 13 s
    network->HideBanner();
    Run(10, 0.5);  // 23 s: hidden, no impression
    network->DisplayBanner();
    Run(10, 0.5);  // 33 s
    // The impressions came at 3, 13 and 33 s. The refresh that fell due at 23 s, while the banner
    // was hidden, is skipped and not made up for when it is displayed again.
    EXPECT_EQ(network->Counts(AdFormat::Banner).impressions, 3);
    EXPECT_TRUE(log->Contains("LoadBanner while a banner is loaded is ignored"));

    network->DestroyBanner();
    Run(30, 0.5);
    EXPECT_EQ(network->Counts(AdFormat::Banner).impressions, 3);
    // A destroyed banner can be loaded anew. The counts run on over both banners: the fourth
    // impression comes with this load, 2 s later.
    network->LoadBanner();
    Run(2, 0.5);
    const AdCounts& banner = network->Counts(AdFormat::Banner);
    EXPECT_EQ(banner.loads, 2);
    EXPECT_EQ(banner.fills, 2);
    EXPECT_EQ(banner.impressions, 4);
    EXPECT_DOUBLE_EQ(banner.revenue, 4 * 0.0008);
    EXPECT_EQ(Reports().back(), "impressionSucceeded");
}

TEST_F(SimulatedAdNetworkTest, DestroyingABannerThatLoadsDropsItsReport) {
    Start(Certain());
    Run(1, 0.5);
    network->LoadBanner();
    Run(1, 0.5);
    // Destroyed at 2 s, halfway through a load due at 3 s, so the load must end without
    // bannerLoaded and without an impression.
    network->DestroyBanner();
    Run(10, 0.5);
    EXPECT_THAT(Reports(), ElementsAre("ready"));
}

TEST_F(SimulatedAdNetworkTest, AnImpressionCarriesItsKindsRevenueAndAllItsDataAsJson) {
    SimulatedAdSettings settings = Certain();
    // No value means a kind without a price, which is not the same as a revenue of 0.
    settings.interstitialRevenue = std::nullopt;
    // With one name to draw from, the network named in the data is certain.
    settings.adNetworks = {"UnityAds"};
    Start(settings);
    Run(1, 0.5);
    network->LoadInterstitial();
    network->LoadBanner();
    Run(2, 0.5);
    network->ShowInterstitial();
    network->ShowRewardedVideo();  // fails: the interstitial is on the screen
    world.Step(0.5);
    network->CloseAd();
    // Shown in the same frame as the close, which works because CloseAd frees the screen at once.
    network->ShowRewardedVideo();
    world.Step(0.5);
    // The banner counts its impression when it loads and the other two when they are shown, hence
    // the order of the expected list. The refused rewarded show adds none.
    ASSERT_EQ(impressions.size(), 3u);

    struct Expected {
        std::string adUnit;
        std::string placement;
        std::optional<double> revenue;
    };
    const std::vector<Expected> expected = {
        {"banner", "DefaultBanner", 0.0008},
        {"interstitial", "DefaultInterstitial", std::nullopt},
        {"rewarded_video", "DefaultRewardedVideo", 0.025},
    };
    std::set<std::string> auctions;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ImpressionData& data = impressions[i];
        SCOPED_TRACE(data.adUnit);
        EXPECT_EQ(data.adUnit, expected[i].adUnit);
        EXPECT_EQ(data.placement, expected[i].placement);
        EXPECT_EQ(data.revenue, expected[i].revenue);
        EXPECT_EQ(data.precision, "BID");
        EXPECT_EQ(data.adNetwork, "UnityAds");
        EXPECT_EQ(data.instanceId, "0");
        auctions.insert(data.auctionId);
        const nlohmann::json all = nlohmann::json::parse(data.allData);
        EXPECT_EQ(all["adUnit"], data.adUnit);
        EXPECT_EQ(all["placement"], data.placement);
        EXPECT_EQ(all["adNetwork"], data.adNetwork);
        EXPECT_EQ(all["instanceName"], data.instanceName);
        EXPECT_EQ(all["instanceId"], data.instanceId);
        EXPECT_EQ(all["auctionId"], data.auctionId);
        EXPECT_EQ(all["precision"], "BID");
        if (data.revenue) {
            EXPECT_EQ(all["revenue"], *data.revenue);
        } else {
            // The member stays in the JSON as null, so a reader can tell an unpriced impression
            // from one worth 0.
            EXPECT_TRUE(all["revenue"].is_null());
        }
    }
    // A set keeps one of equal ids, so a size of 3 means that no two impressions share an auction.
    EXPECT_EQ(auctions.size(), 3u);
    // The unpriced interstitial adds nothing to the sum.
    EXPECT_DOUBLE_EQ(network->Total().revenue, 0.0008 + 0.025);
}

TEST_F(SimulatedAdNetworkTest, APauseHoldsThePendingReportsWithTheRestOfTheirWait) {
    Start(Certain());
    Run(0.5, 0.5);
    network->OnApplicationPause(true);
    // Pauses do not nest: the single call with false below ends both.
    network->OnApplicationPause(true);
    Run(10, 0.5);
    EXPECT_THAT(heard, IsEmpty());
    network->OnApplicationPause(false);
    Run(0.5, 0.25);
    ASSERT_THAT(Reports(), ElementsAre("ready"));
    // Half of the 1 s start delay had passed at the pause. The remaining 0.5 s runs from the
    // resume at 10.5 s, which gives 11 s.
    EXPECT_EQ(heard[0].at, 11.0);

    // The rewarded video loads on the network's clock too: 2 s after ready.
    network->OnApplicationPause(true);
    Run(5, 0.5);
    network->OnApplicationPause(false);
    Run(1.5, 0.5);
    // Paused from 11 to 16 s, the 2 s load has run for 1.5 s here, at 17.5 s, and is done one step
    // later.
    EXPECT_FALSE(network->IsRewardedVideoAvailable());
    world.Step(0.5);
    EXPECT_TRUE(network->IsRewardedVideoAvailable());
}

TEST_F(SimulatedAdNetworkTest, WhatAListenerSetsOffComesInALaterFrame) {
    SimulatedAdSettings settings = Certain();
    settings.fillShare = 0;
    settings.loadDelayMin = 0;
    settings.loadDelayMax = 0;
    Start(settings);
    // A host that loads again at once on every failure must not hold the frame.
    network->interstitialLoadFailed.Connect(
        [this](const AdError&) { network->LoadInterstitial(); });
    Run(1, 0.5);
    network->LoadInterstitial();
    for (int frame = 0; frame < 4; ++frame) world.Step(0.5);
    // One load from the call above and one from the listener in each of the four frames. Were a
    // load with no delay to fail in the frame that asked for it, the listener and the network
    // would go round without end.
    EXPECT_EQ(network->Counts(AdFormat::Interstitial).loads, 5);
}

// What a host sees over five minutes: every report with its time, and each
// impression's auction id.
std::vector<std::string> Session(std::uint64_t seed) {
    // Each session has a world of its own, so two runs start from the same clock and share nothing
    // but the seed.
    testing_support::TestWorld t;
    SimulatedAdNetwork network(t.world, SimulatedAdSettings{}, seed, t.world.Log("ads"));
    std::vector<std::string> seen;
    auto note = [&](std::string what) {
        seen.push_back(std::to_string(t.world.Time().UnscaledTime()) + " " + what);
    };
    network.ready.Connect([&] {
        note("ready");
        network.LoadBanner();
    });
    network.interstitialReady.Connect([&] { note("interstitialReady"); });
    network.interstitialLoadFailed.Connect([&](const AdError&) { note("interstitialLoadFailed"); });
    network.rewardedRewarded.Connect([&](const AdPlacement&) { note("rewardedRewarded"); });
    network.rewardedClosed.Connect([&] { note("rewardedClosed"); });
    network.rewardedShowFailed.Connect([&](const AdError&) { note("rewardedShowFailed"); });
    network.impressionSucceeded.Connect(
        [&](const ImpressionData& data) { note(data.adNetwork + " " + data.auctionId); });
    network.Init("app-key", kAllFormats);
    // 600 steps of 0.5 s make the 300 s.
    for (int frame = 0; frame < 600; ++frame) {
        t.world.Step(0.5);
        const std::optional<OnScreen> showing = network.Showing();
        // Plays the viewer: an interstitial stays up until someone closes it, so without this the
        // first one would block the rest of the session. Rewarded videos close by themselves.
        if (showing && showing->format == AdFormat::Interstitial &&
            t.world.Time().UnscaledTime() >= showing->openedAt + showing->length)
            network.CloseAd();
        // Asks again instead of using showing, since CloseAd may just have freed the screen.
        if (network.Showing()) continue;
        if (network.IsInterstitialReady()) {
            network.ShowInterstitial();
        } else if (network.IsRewardedVideoAvailable()) {
            network.ShowRewardedVideo();
        } else {
            // Reached in frame after frame while a load is under way, which is harmless because a
            // repeated call is ignored until that load ends.
            network.LoadInterstitial();
        }
    }
    return seen;
}

TEST(SimulatedAdNetworkSeedTest, TheSameSeedRepeatsARunAndAnotherDoesNot) {
    const std::vector<std::string> first = Session(42);
    // Guards the comparison below, which two empty sessions would pass as well.
    EXPECT_GT(first.size(), 20u);
    EXPECT_EQ(Session(42), first);
    EXPECT_NE(Session(43), first);
}

TEST(SimulatedAdNetworkSettingsTest, UnusableSettingsAreLoggedAndTheDefaultsRun) {
    testing_support::TestWorld t;
    SimulatedAdSettings settings;
    settings.startDelay = -1;
    SimulatedAdNetwork network(t.world, settings, 1, t.world.Log("ads"));
    network.Init("app-key", kAllFormats);
    bool ready = false;
    // Connecting after Init is early enough, as ready comes in a later step and not from within
    // Init.
    network.ready.Connect([&] { ready = true; });
    t.Run(1.5, 0.5);
    EXPECT_TRUE(ready);
    EXPECT_TRUE(t.log->Contains("startDelay is -1, not a time"));
}

}  // namespace
}  // namespace platform
