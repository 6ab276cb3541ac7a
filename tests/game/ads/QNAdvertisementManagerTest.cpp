/*
 * Drives the ad facade through a scripted network and checks what it asks of that network, what it
 * tells its listeners and what it queues for analytics. A test emits the network's signals by
 * hand, lets simulated time pass, then compares call counts, log lines and queued records. The
 * order of a start matters: settings and services go into the world first, then the facade is
 * created and given its key, then the network reports ready, and a second later the facade
 * announces itself. Several tests measure differences from a baseline count, because the network's
 * call list and the log keep growing during a test.
 */
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "game/ads/QNAdvertisementManager.h"

#include "../services/analytics/CoreWorld.h"
#include "support/ScriptedAdNetwork.h"

#include "engine/CurrentWorldScope.h"
#include "engine/WorldInstance.h"
#include "game/services/analytics/MonitoringUtils.h"
#include "game/services/analytics/VelmoraState.h"
#include "game/state/AdConfig.h"
#include "game/state/ProgressKeys.h"
#include "platform/simulated/SimulatedAttribution.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using QuillonGames::Advertisements::QNAdvertisementManager;
using QuillonGames::Advertisements::QNRewardedAdResult;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Nine lowercase hexadecimal digits, the form init accepts; the malformed keys tested below are
// near misses of it.
constexpr const char* kKey = "85460dcd9";
// Tests count this exact text to tell a refusal for lack of readiness from a refusal for another
// reason, which leaves the count unchanged.
constexpr const char* kNotInitialized =
    "QNAdvertisementManager is not initialized properly! Please make sure that you registered "
    "OnSdkInitializedEvent event";

// A facade on a scripted network, in a world with an analytics core whose
// queued records are noted as "type level" texts.
struct Facade : ::testing::Test {
    // The network has to be in the world before a test first asks for the facade, and the listener
    // has to be connected before the start queues its first records.
    Facade() {
        t.world.Services().Provide<platform::AdNetwork>(network);
        t.core->requestQueued.Connect([this](const VelmoraSDK::VelmoraRequest& request) {
            // Records with a "type" are reduced to a short text such as "ironsource_app_key -1",
            // which makes them easy to compare in order. Such a record must also hold an integer
            // "level", or the conversion throws. Records without a type, such as the revenue one,
            // are kept whole.
            const auto record = nlohmann::json::parse(request.data);
            if (record.contains("type"))
                events.push_back(record["type"].get<std::string>() + " " +
                                 std::to_string(record["level"].get<int>()));
            else
                records.push_back(record);
        });
        SetAdSettings({});
    }

    // The constructor has already called this with empty parameters and callback logs on, so a
    // test that needs other settings calls it again before it starts the facade.
    void SetAdSettings(const std::vector<VelmoraSDK::AdConfigParameter>& parameters,
                       bool callbackLogs = true) {
        VelmoraSDK::AdSettings settings;
        settings.ad_callback_logs = callbackLogs;
        settings.parameters = parameters;
        VelmoraSDK::AdConfig::Of(t.world).Init(settings);
    }

    // Creates the facade in the current world and lets one short frame pass. The network has not
    // reported ready yet; a test that needs this emits the signal itself, or uses Announced.
    QNAdvertisementManager& Started(std::string key = kKey) {
        QNAdvertisementManager* made = QNAdvertisementManager::Instance();
        made->init(key);
        t.world.Step(0.01f);
        return *made;
    }
    // Started, ready and announced.
    QNAdvertisementManager& Announced() {
        QNAdvertisementManager& made = Started();
        network->ready.Emit();
        // Just past the announcement at one second, but before the first interstitial request at
        // two. Tests that want that request out of the way run one more second, which brings them
        // to 2.05 s.
        t.Run(1.05);
        return made;
    }
    // Unscaled seconds until the network is asked `call` once more, in steps of 0.05 s.
    double SecondsUntilNext(std::string_view call, double limit = 60) {
        // Compares with the count at entry, so earlier calls of the same kind do not matter. If
        // the call never comes, the result is about `limit`, which then fails the caller's
        // comparison.
        const int before = network->Count(call);
        double waited = 0;
        while (network->Count(call) == before && waited < limit) {
            t.world.Step(0.05f);
            // The result is a whole number of steps, so it can exceed the true wait by up to one
            // step; callers therefore allow 0.06 s.
            waited += 0.05;
        }
        return waited;
    }
    std::vector<std::string> AdEvents() const {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that does not scan the whole text.
        for (const auto& e : events)
            if (e.rfind("ads_sdk_", 0) == 0) out.push_back(e);
        return out;
    }

    testing_support::CoreWorld t;
    std::shared_ptr<testing_support::ScriptedAdNetwork> network =
        std::make_shared<testing_support::ScriptedAdNetwork>();
    std::vector<std::string> events;
    std::vector<nlohmann::json> records;
};

TEST_F(Facade, StartsTheNetworkWithTheKeyTheConsentAndThreeFormats) {
    Started();
    // ElementsAre also fixes the order: the consent is passed on before the network is
    // initialised.
    EXPECT_THAT(network->calls, ElementsAre("SetConsent false", "Init 85460dcd9 3"));
}

// The keys are, in turn, empty, one digit short, in upper case, ending in a letter past f, and one
// digit too long. The facade is one per world, so each key gets a world of its own.
TEST_F(Facade, AKeyOfTheWrongFormStartsNoNetwork) {
    for (std::string key : {"", "85460dcd", "85460DCD9", "85460dcdz", "85460dcd90"}) {
        SCOPED_TRACE(key);
        testing_support::CoreWorld other;
        auto scripted = std::make_shared<testing_support::ScriptedAdNetwork>();
        other.world.Services().Provide<platform::AdNetwork>(scripted);
        // Instance() takes no world, so this scope makes the new world the current one; without it
        // the call would reach the fixture's facade.
        engine::CurrentWorldScope scope(other.world);
        QNAdvertisementManager::Instance()->init(key);
        other.world.Step(0.01f);
        EXPECT_THAT(scripted->calls, IsEmpty());
        EXPECT_EQ(other.log->Count("is not nine lowercase hexadecimal digits"), 1);
    }
}

TEST_F(Facade, WithoutANetworkItSaysSoAndNeverBecomesReady) {
    // Takes the fixture's network away again before the facade is created.
    t.world.Services().Provide<platform::AdNetwork>(nullptr);
    QNAdvertisementManager& facade = Started();
    EXPECT_TRUE(t.log->Contains("no ad network on this host"));
    EXPECT_FALSE(facade.isRewardedVideoAvailable());
    EXPECT_FALSE(facade.isInterstitialReady());
}

// Counted from the ready signal, the checks fall at 0.95 s (nothing yet), 1.05 s (announced) and
// 2.05 s (interstitial requested). The last line shows that the announcement is not repeated.
TEST_F(Facade, ReadyRequestsAnInterstitialAfterTwoSecondsAndAnnouncesAfterOne) {
    QNAdvertisementManager& facade = Started();
    int announced = 0;
    QNAdvertisementManager::Notifications(t.world).OnQuillonAdsSdkInitializedEvent.Connect(
        [&] { ++announced; });
    network->ready.Emit();
    // No frame has passed since the signal, so the flag must be set by the handler itself and not
    // by one of the later waits.
    EXPECT_TRUE(facade.isMediationInitialized);
    EXPECT_TRUE(t.log->Contains("IS SDK Initialized"));
    // An open interstitial stops game time; the facade's waits are real time.
    t.world.Time().SetTimeScale(0);
    t.Run(0.95);
    EXPECT_EQ(announced, 0);
    t.Run(0.1);
    EXPECT_EQ(announced, 1);
    // A superset is enough here, because the start may queue other events and their order is not
    // at issue.
    EXPECT_THAT(events,
                ::testing::IsSupersetOf({"ads_sdk_OnSdkInitializedEvent -1",
                                         "OnSdkInitializedEvent -1", "ironsource_app_key -1"}));
    EXPECT_EQ(network->Count("LoadInterstitial"), 0);
    t.Run(1.0);
    EXPECT_EQ(network->Count("LoadInterstitial"), 1);
    EXPECT_EQ(announced, 1);
}

TEST_F(Facade, TheAppKeyEventCarriesTheKey) {
    nlohmann::json appKey;
    // The fixture's own listener keeps just the type and level of this record, so a second one is
    // needed to see the key fields.
    t.core->requestQueued.Connect([&](const VelmoraSDK::VelmoraRequest& request) {
        auto record = nlohmann::json::parse(request.data);
        if (record.value("type", "") == "ironsource_app_key") appKey = record;
    });
    Announced();
    // The value stays null until a matching record arrives, so this stops the test before it reads
    // fields that are not there.
    ASSERT_FALSE(appKey.is_null());
    EXPECT_EQ(appKey["key_string1"], "appKey");
    EXPECT_EQ(appKey["value_string1"], kKey);
}

TEST_F(Facade, TheAnalyticsCoreLearnsTheAttributionDeviceId) {
    auto attribution =
        std::make_shared<platform::SimulatedAttribution>(t.world.Log("test"), "adid-42");
    // Provided before the start, so that the facade finds this service with its known id when the
    // network becomes ready.
    t.world.Services().Provide<platform::Attribution>(attribution);
    Started();
    network->ready.Emit();
    t.world.Step(0.01f);
    EXPECT_EQ(t.core->adjustId, "adid-42");
}

// A video is offered when three things hold together: the facade has announced itself, the network
// has one loaded, and no earlier close is still waiting for its reward. The test breaks each
// condition in turn.
TEST_F(Facade, RewardedVideosAreOfferedOnlyOnceAnnounced) {
    // Loaded from the beginning, so the first refusals can come only from the facade's own state.
    network->rewardedLoaded = true;
    QNAdvertisementManager& facade = Started();
    EXPECT_FALSE(facade.isRewardedVideoAvailable());
    EXPECT_EQ(t.log->Count(kNotInitialized), 1);
    network->ready.Emit();
    t.Run(0.5);
    // Ready, but a result now would find nobody to pay it.
    EXPECT_FALSE(facade.isRewardedVideoAvailable());
    t.Run(0.55);
    EXPECT_TRUE(facade.isRewardedVideoAvailable());
    // While a close waits for its late reward, the next video would be paid as this one.
    network->rewardedOpened.Emit();
    network->rewardedClosed.Emit();
    EXPECT_FALSE(facade.isRewardedVideoAvailable());
    // Moves the real clock past the wait without any game time; the empty step then gives the
    // facade a frame in which to notice it.
    t.world.PassRealTime(QNAdvertisementManager::kLateRewardSeconds);
    t.world.Step(0);
    EXPECT_TRUE(facade.isRewardedVideoAvailable());
    network->rewardedLoaded = false;
    EXPECT_FALSE(facade.isRewardedVideoAvailable());
    // Still one: the refusals after the ready signal, whether before the announcement, during a
    // pending close or without a loaded video, do not log this message.
    EXPECT_EQ(t.log->Count(kNotInitialized), 1);
}

TEST_F(Facade, OperationsThatNeedReadinessRefuseBeforeIt) {
    QNAdvertisementManager& facade = Started();
    facade.showRewardedVideo();
    facade.loadBanner();
    // One message for the video and one for the banner.
    EXPECT_EQ(t.log->Count(kNotInitialized), 2);
    EXPECT_EQ(network->Count("ShowRewardedVideo"), 0);
    EXPECT_EQ(network->Count("LoadBanner"), 0);
    // These ask the network directly.
    facade.showInterstitial();
    facade.destroyBanner();
    EXPECT_EQ(network->Count("ShowInterstitial"), 1);
    EXPECT_EQ(network->Count("DestroyBanner"), 1);
}

// A rewarded video's reports, in the order the network sends them ("wait":
// the real time a close waits for a late reward), and the one result.
struct RewardedCase {
    const char* name;
    std::vector<const char*> reports;
    std::vector<QNRewardedAdResult> results;
    // Set where a reward arrives after its video was already reported as skipped. The result is
    // not changed then, and a warning is logged instead.
    bool warned = false;
};

// A close without a reward is held open, and whatever comes first settles it: the reward makes it
// Finished, the end of the wait makes it Skipped. A new video's open or failed show also settles
// it as Skipped, before that video's own result. So "opened, closed, opened, rewarded, closed"
// gives Skipped at the second open and Finished for the second video.
TEST_F(Facade, OneResultPerRewardedVideoByTheOrderOfItsReports) {
    using Result = QNRewardedAdResult;
    const std::vector<RewardedCase> cases = {
        {"reward then close", {"opened", "ended", "rewarded", "closed"}, {Result::Finished}},
        // Some networks send the reward after the close: the video was watched all the same.
        {"close then reward", {"opened", "ended", "closed", "rewarded"}, {Result::Finished}},
        {"a reward later than the wait",
         {"opened", "closed", "wait", "rewarded"},
         {Result::Skipped},
         true},
        {"closed early", {"opened", "closed", "wait"}, {Result::Skipped}},
        {"closed early, and nothing yet", {"opened", "closed"}, {}},
        {"show failed", {"failed"}, {Result::Failed}},
        // The late reward of one video does not pay the next.
        {"closed early, then the next video",
         {"opened", "closed", "opened", "rewarded", "closed"},
         {Result::Skipped, Result::Finished}},
        {"closed early, then the next fails",
         {"opened", "closed", "failed"},
         {Result::Skipped, Result::Failed}},
    };
    // One facade serves all the cases, so a case must not leave a pending close behind for the
    // next one.
    QNAdvertisementManager& facade = Announced();
    std::vector<QNRewardedAdResult> results;
    facade.rewardedAdResultCallback.Connect(
        [&](QNRewardedAdResult result) { results.push_back(result); });
    // The wait runs on real time, so the clock is moved directly and a step of zero length lets
    // the facade see it.
    const auto wait = [this] {
        t.world.PassRealTime(QNAdvertisementManager::kLateRewardSeconds);
        t.world.Step(0);
    };
    for (const RewardedCase& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        // The log is shared by all cases, so a case is judged by the increase.
        const int warnings = t.log->Count("counted as skipped");
        // As a string_view the report is compared by its characters; with a plain const char* the
        // comparisons below would compare addresses.
        for (std::string_view report : c.reports) {
            if (report == "opened") network->rewardedOpened.Emit();
            if (report == "ended") network->rewardedEnded.Emit();
            if (report == "rewarded")
                network->rewardedRewarded.Emit({"DefaultRewardedVideo", "Virtual Item", 1});
            if (report == "closed") network->rewardedClosed.Emit();
            if (report == "failed") network->rewardedShowFailed.Emit({509, "no fill"});
            if (report == "wait") wait();
        }
        // Checked before the closing wait, which is why "closed early, and nothing yet" expects an
        // empty list. Its Skipped arrives during that wait and is dropped by the next clear().
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(t.log->Count("counted as skipped") - warnings, c.warned ? 1 : 0);
        // What is still waiting ends before the next case.
        wait();
    }
}

// Nothing is connected to rewardedAdResultCallback here, and the close must still be recorded as
// an ad event.
TEST_F(Facade, WithoutACallbackAResultGoesNowhere) {
    Announced();
    network->rewardedOpened.Emit();
    network->rewardedClosed.Emit();
    EXPECT_THAT(AdEvents(), ::testing::Contains("ads_sdk_OnRewardedVideoClosedEvent -1"));
}

TEST_F(Facade, InterstitialReportsRequestTheNextAndReachTheListeners) {
    QNAdvertisementManager& facade = Announced();
    std::vector<std::string> heard;
    facade.onInterstitialAdOpenedEvent.Connect([&] { heard.push_back("opened"); });
    facade.onInterstitialAdClosedEvent.Connect([&] { heard.push_back("closed"); });
    auto& notes = QNAdvertisementManager::Notifications(t.world);
    notes.OnQuillonAdsInterstitialShownEvent.Connect([&] { heard.push_back("shown"); });
    notes.OnQuillonAdsInterstitialDismissedEvent.Connect([&] { heard.push_back("dismissed"); });
    // Lets the request made two seconds after ready go by, so that it is not counted among those
    // caused by the reports.
    t.Run(1.0);
    const int loads = network->Count("LoadInterstitial");
    events.clear();
    facade.showInterstitial();
    network->interstitialOpened.Emit();
    network->interstitialClosed.Emit();
    EXPECT_THAT(heard, ElementsAre("opened", "shown", "closed", "dismissed"));
    // One request comes from the opening and one from the closing.
    EXPECT_EQ(network->Count("LoadInterstitial"), loads + 2);
    // The order matters: in each handler the request for the next ad is recorded before the event
    // of the report itself.
    EXPECT_THAT(
        AdEvents(),
        ElementsAre("ads_sdk_Quillon_showInterstitial -1", "ads_sdk_Quillon_RequestInterstitial -1",
                    "ads_sdk_OnInterstitialShownEvent -1", "ads_sdk_Quillon_RequestInterstitial -1",
                    "ads_sdk_OnInterstitialDismissedEvent -1"));
}

TEST_F(Facade, AFailedShowRequestsTheNextInterstitial) {
    QNAdvertisementManager& facade = Announced();
    // Gets past the start's own request, so the one extra load below can come only from the failed
    // show.
    t.Run(1.0);
    const int loads = network->Count("LoadInterstitial");
    facade.showInterstitial();
    network->interstitialShowFailed.Emit({1022, "the ad failed to play"});
    EXPECT_EQ(network->Count("LoadInterstitial"), loads + 1);
}

TEST_F(Facade, AdEventsAreSentOnlyWhileTheAdSettingsAskForThem) {
    // Has to replace the fixture's settings before the start, since ad events are queued from the
    // ready signal on.
    SetAdSettings({}, false);
    QNAdvertisementManager& facade = Announced();
    facade.showInterstitial();
    EXPECT_THAT(AdEvents(), IsEmpty());
    // The start's own events do not depend on it.
    EXPECT_THAT(events, ::testing::Contains("OnSdkInitializedEvent -1"));
}

// The periods are used in turn and then start over: 5 s, then "x" read as 0, then 30 s, and for
// the fourth failure 5 s again.
TEST_F(Facade, FailedLoadsRetryOnTheScheduleOfTheAdSettings) {
    SetAdSettings({{"retry_periods", "5,x,30"}});
    Announced();
    // Without this the start's own request would be the next load, and the first wait would be
    // measured wrongly.
    t.Run(1.0);
    std::vector<double> waits;
    for (int attempt = 0; attempt < 4; ++attempt) {
        network->interstitialLoadFailed.Emit({509, "no fill"});
        waits.push_back(SecondsUntilNext("LoadInterstitial"));
    }
    ASSERT_EQ(waits.size(), 4u);
    EXPECT_NEAR(waits[0], 5, 0.06);
    // An unparsable period is 0, which still waits for the next frame.
    EXPECT_NEAR(waits[1], 0.05, 0.01);
    EXPECT_NEAR(waits[2], 30, 0.06);
    EXPECT_NEAR(waits[3], 5, 0.06);
}

// Each failure starts a retry of its own and moves the index on, so two failures in the same frame
// lead to two loads. With the default schedule neither has come after 1.95 s and both have after
// 2.05 s.
TEST_F(Facade, ALoadResetsTheScheduleAndTwoQuickFailuresEachAdvanceIt) {
    QNAdvertisementManager& facade = Announced();
    t.Run(1.0);
    network->interstitialLoadFailed.Emit({509, "no fill"});
    network->interstitialLoadFailed.Emit({509, "no fill"});
    const int loads = network->Count("LoadInterstitial");
    t.Run(1.95);
    EXPECT_EQ(network->Count("LoadInterstitial"), loads);
    t.Run(0.1);
    EXPECT_EQ(network->Count("LoadInterstitial"), loads + 2);
    EXPECT_EQ(facade.interstitialRequestTimerIndex, 2);
    // A successful load sets the index back, so the next failure begins again with the first
    // period.
    network->interstitialReady.Emit();
    EXPECT_EQ(facade.interstitialRequestTimerIndex, 0);
}

// With one entry the index comes back to the same period after each failure, so the wait neither
// grows nor drops to zero.
TEST_F(Facade, ASingleEntryScheduleWaitsItsPeriodEveryTime) {
    SetAdSettings({{"retry_periods", "3"}});
    Announced();
    t.Run(1.0);
    for (int attempt = 0; attempt < 3; ++attempt) {
        network->interstitialLoadFailed.Emit({509, "no fill"});
        EXPECT_NEAR(SecondsUntilNext("LoadInterstitial"), 3, 0.06);
    }
}

TEST_F(Facade, BannerLoadsWhenReadyRetriesAndStopsOnceNoAdsIsOwned) {
    QNAdvertisementManager& facade = Announced();
    facade.loadBanner();
    EXPECT_EQ(network->Count("LoadBanner"), 1);
    std::vector<std::string> failures;
    QNAdvertisementManager::Notifications(t.world).OnQuillonAdsAdFailedEvent.Connect(
        [&](const std::string& why) { failures.push_back(why); });
    network->bannerLoadFailed.Emit({606, "no banner fill"});
    EXPECT_THAT(failures, ElementsAre("no banner fill"));
    EXPECT_NEAR(SecondsUntilNext("LoadBanner"), 2, 0.06);
    network->bannerLoadFailed.Emit({606, "no banner fill"});
    // Set while a retry is already pending. The retry must look at the purchase when it falls due,
    // so the count stays at two: the first load and the first retry.
    t.saved.Set(game::keys::kIapNoads, 1);
    t.Run(5);
    EXPECT_EQ(network->Count("LoadBanner"), 2);
    EXPECT_TRUE(t.log->Contains("no banner: the player owns no-ads"));
}

// One report from the network leads to two outputs: a record for attribution with the fields
// copied over, and a queued analytics record that contains the network's raw data.
TEST_F(Facade, AnImpressionGoesToAttributionAndToTheRevenueEndpoint) {
    Announced();
    platform::ImpressionData impression;
    impression.revenue = 0.0123;
    impression.adNetwork = "AppLovin";
    impression.adUnit = "rewarded_video";
    impression.placement = "DefaultRewardedVideo";
    impression.instanceName = "Bidding";
    impression.instanceId = "7";
    impression.auctionId = "a-1";
    impression.allData = R"({"auctionId":"a-1"})";
    // Drops what the start queued, so the single record expected below is the one for this
    // impression.
    records.clear();
    network->impressionDataReady.Emit(impression);
    ASSERT_EQ(t.host.attribution->AdRevenue().size(), 1u);
    const platform::AdRevenueRecord& tracked = t.host.attribution->AdRevenue().back();
    EXPECT_EQ(tracked.source, "ironsource_sdk");
    EXPECT_EQ(tracked.revenue, 0.0123);
    EXPECT_EQ(tracked.currency, "USD");
    EXPECT_EQ(tracked.adNetwork, "AppLovin");
    EXPECT_EQ(tracked.adUnit, "rewarded_video");
    EXPECT_EQ(tracked.placement, "DefaultRewardedVideo");
    using Parameter = std::pair<std::string, std::string>;
    EXPECT_THAT(
        tracked.callbackParameters,
        ElementsAre(Parameter{"ad_format", "Bidding"}, Parameter{"instance_name", "Bidding"},
                    Parameter{"instance_id", "7"}, Parameter{"auction_id", "a-1"}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.back().dump().find("a-1") != std::string::npos, true);

    // An impression may come without a revenue. It is still tracked, with the amount left unset
    // and the currency empty instead of "USD".
    impression.revenue.reset();
    network->impressionDataReady.Emit(impression);
    EXPECT_FALSE(t.host.attribution->AdRevenue().back().revenue);
    EXPECT_EQ(t.host.attribution->AdRevenue().back().currency, "");
}

// Either flag set to true is enough to send the event, and an answer with both false or absent
// sends nothing without complaint. A flag that is not a boolean, text that is not JSON, and JSON
// that is not an object are logged as unusable and send nothing.
TEST_F(Facade, ARevenueAnswerAsksForAConversionUpdateWhenItSaysSo) {
    struct Case {
        const char* answer;
        bool sends;
        bool logsError;
    };
    const Case cases[] = {
        {R"({"update_conversion": true, "value": 3, "d0_rev": 0.5})", true, false},
        {R"({"send_false_events": true})", true, false},
        {R"({"update_conversion": false, "send_false_events": false, "value": 3})", false, false},
        {R"({})", false, false},
        {R"({"update_conversion": "yes"})", false, true},
        {R"(not json)", false, true},
        {R"([1, 2])", false, true},
    };
    QNAdvertisementManager& facade = Started();
    // Gives the expected event text a recognisable level, the 7 at its end.
    VelmoraSDK::VelmoraState::Of(t.world).monitoring.SetCurrentLevel(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        events.clear();
        const int errors = t.log->Count("SuccessResponse: the revenue answer is not usable");
        facade.SuccessResponse(c.answer);
        EXPECT_EQ(events == std::vector<std::string>{"update_conversion_value_event 7"}, c.sends);
        EXPECT_EQ(t.log->Count("SuccessResponse: the revenue answer is not usable") - errors,
                  c.logsError ? 1 : 0);
    }
}

// A second component added by hand must give way: after one frame the first is still the world's
// instance and the only one left.
TEST_F(Facade, OneFacadePerWorldKeptAcrossLoads) {
    QNAdvertisementManager* first = QNAdvertisementManager::Instance();
    EXPECT_EQ(QNAdvertisementManager::Instance(), first);
    auto& copy = t.world.CreateObject("copy").AddComponent<QNAdvertisementManager>();
    // The extra component is gone after this step, so `copy` must not be used from here on.
    t.world.Step(0.01f);
    EXPECT_EQ(engine::WorldInstance<QNAdvertisementManager>::Instance(t.world), first);
    EXPECT_EQ(t.world.Objects().FindObjectsOfType<QNAdvertisementManager>().size(), 1u);
    (void)copy;
}

// Both directions must arrive once, since a network that heard only the pause would stay paused.
TEST_F(Facade, PauseAndResumeReachTheNetwork) {
    Started();
    t.world.SetApplicationPause(true);
    t.world.SetApplicationPause(false);
    EXPECT_EQ(network->Count("Pause true"), 1);
    EXPECT_EQ(network->Count("Pause false"), 1);
}

}  // namespace
