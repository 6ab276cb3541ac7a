/*
 * Runs a PembleAdManager in level and shop scenes over a scripted ad network and checks what
 * videos, interstitials and banners do to saved values, events, scene loads and the game clock.
 * AdWorld builds the scene and turns the manager's announcements into text lines in `said`, while
 * the cases play the network's part by emitting its signals. The facade announces the network a
 * second after it reports ready, so Ready comes before any request that is to show something, and
 * so does setting `rewardedLoaded` or `interstitialLoaded`. Scene loads stay pending until a step,
 * which is why Loads both applies and counts them.
 */
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "support/LevelWorld.h"
#include "support/ScriptedAdNetwork.h"

#include "game/shop/ShopWorld.h"

#include "engine/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "game/ads/AdEvents.h"
#include "game/ads/PembleAdManager.h"
#include "game/level/RewardedPlacements.h"
#include "game/shop/ShopMarkers.h"
#include "game/state/BuildSettings.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

using game::PembleAdManager;
using game::RewardType;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::LevelWorld;
using testing_support::ScriptedAdNetwork;
using Result = QuillonGames::Advertisements::QNRewardedAdResult;
namespace keys = game::keys;

// Skips a type the registry already knows, so a world can ask for it without caring whether it was
// registered earlier.
template <class T>
void RegisterOnce(engine::ComponentRegistry& registry, const char* name) {
    if (!registry.Find<T>()) registry.Register<T>(name);
}

// A level scene with the ad manager made in it, the facade over a scripted
// network, and the shop scene of nine nodes, node p showing pack p, without
// a level controller. What the manager announces is kept as text lines.
struct AdWorld : LevelWorld {
    // Scenes are numbered from 0 in the order they are added, so the shop, added behind the
    // kScenes level scenes, gets that number.
    static constexpr int kShop = kScenes;

    // The order counts: the network, the app key and the remote settings are in place before the
    // manager exists, and Listen connects before it is created, so none of its announcements is
    // missed.
    explicit AdWorld(int cLevel = 3, const testing_support::RemoteSettingList& remote = {},
                     std::string culture = "en-US")
        : LevelWorld(std::move(culture)) {
        world.Services().Provide<platform::AdNetwork>(network);
        settings->adAppKey = "85460dcd9";
        RegisterOnce<PembleAdManager>(world.Registry(), "PembleAdManager");
        RegisterOnce<game::CarOfferNoThanks>(world.Registry(), "CarOfferNoThanks");
        world.Scenes().AddScene({"Shop", {}, shop_testing::ShopScene(9)});
        testing_support::SetRemote(world, remote);
        Play(cLevel);
        Listen();
        manager = &world.CreateObject("Ads").AddComponent<PembleAdManager>();
    }

    // The facade's first frame, which starts the network; the game clock stands still.
    void StartFacade() {
        // At scale 0 the step runs a frame without moving the game clock. Otherwise its 0.01 s
        // would count towards the interstitial interval, and the exact clock comparisons below
        // would be off.
        world.Time().SetTimeScale(0);
        world.Step(0.01f);
        world.Time().SetTimeScale(1);
    }
    // The network ready and the second until the facade announces it, on a still game clock.
    void Ready() {
        StartFacade();
        world.Time().SetTimeScale(0);
        network->ready.Emit();
        // Runs slightly past the second the facade waits, so that the announcement has surely gone
        // out.
        Run(1.05);
        world.Time().SetTimeScale(1);
    }

    // The network's reports for one rewarded video ending so; a close
    // without the reward waits its while for a late one.
    void Watch(Result result) {
        // A failed show is the only report in its case: no video opened, so none closes either.
        if (result == Result::Failed) {
            network->rewardedShowFailed.Emit({509, "no fill"});
            return;
        }
        // Opened, rewarded, closed is the usual order. The case with a reward after the close
        // emits the signals itself.
        network->rewardedOpened.Emit();
        if (result == Result::Finished)
            network->rewardedRewarded.Emit({"DefaultRewardedVideo", "Coins", 1});
        network->rewardedClosed.Emit();
        if (result == Result::Skipped) WaitForALateReward();
    }
    void WaitForALateReward() {
        // The wait is measured in real time. The step of 0 afterwards gives the facade a frame to
        // notice that it is over, without moving the game clock.
        world.PassRealTime(
            QuillonGames::Advertisements::QNAdvertisementManager::kLateRewardSeconds);
        world.Step(0);
    }

    // The car offer's decline button under the level controller, counting its presses.
    void AddOffer(bool active = true) {
        auto& offer = world.CreateObject("NoThanks", &Object("Level"));
        offer.AddComponent<game::CarOfferNoThanks>();
        offer.AddComponent<engine::Button>().onClick.AddListener([this] { ++declines; });
        offer.SetActive(active);
    }
    // Leaves the level for the shop; the manager lives on across the load. The step has to come
    // before the search, since the load is only pending until then, and the returned reference
    // holds only while the shop stays loaded.
    game::ShopUIController& LoadShop() {
        world.Scenes().LoadScene(kShop);
        world.Step(0.0f);
        return *world.Objects().FindWithTag("ShopUI")->GetComponent<game::ShopUIController>();
    }
    // The press of the claim button of the shop's node at a position.
    void ClaimInShop(int position) {
        // `at` throws for a position outside the nine nodes, so a wrong index ends the test with a
        // clear error.
        engine::SceneObject& node =
            LoadShop().nodes.at(static_cast<std::size_t>(position))->Owner();
        node.Transform().Find("Claim")->Owner().GetComponent<engine::Button>()->onClick.Invoke();
    }

    // The rewarded-video events queued, as "type level".
    std::vector<std::string> Rewarded() const {
        // Keeps only the rewarded-video events, so whatever else the level queues cannot disturb
        // the comparisons.
        std::vector<std::string> rewarded;
        for (const auto& event : Events())
            if (event.starts_with("rw_")) rewarded.push_back(event);
        return rewarded;
    }
    // Applies what the frame has pending; how many scenes it loaded.
    int Loads() {
        // The count is taken as a difference because building the world has already loaded scenes.
        // A step of 0 applies what is pending and leaves the game clock alone, so this can stand
        // between timed steps.
        const int before = world.Scenes().LoadCount();
        world.Step(0.0f);
        return world.Scenes().LoadCount() - before;
    }
    // This clock follows the time scale, as does the manager's startTime, so the two can be
    // compared directly.
    double Clock() const { return world.Time().GameTime(); }

    // Turns each announcement into one line, such as "asked CashReward shown" and then "CashReward
    // Finished [Money +100]". The brackets are empty when nothing was granted.
    void Listen() {
        auto& events = game::AdEvents::Of(world);
        events.rewardedRequested.Connect([this](const game::RewardedRequest& request) {
            said.push_back(fmt::format("asked {} {}", game::RewardTypeName(request.type),
                                       request.shown ? "shown" : "unavailable"));
        });
        events.rewardedResult.Connect([this](const game::RewardedOutcome& outcome) {
            said.push_back(fmt::format("{} {} [{}]", game::RewardTypeName(outcome.type),
                                       game::RewardedResultName(outcome.result), outcome.granted));
        });
        events.interstitialDecided.Connect([this](const game::InterstitialDecision& decision) {
            said.push_back(fmt::format("interstitial {}{}",
                                       game::InterstitialChoiceName(decision.choice),
                                       decision.restart ? " replay" : ""));
        });
        events.interstitialEnded.Connect([this](const game::InterstitialEnd& end) {
            said.push_back(fmt::format("{} {}", end.showFailed ? "show failed" : "closed",
                                       end.left ? "left" : "stayed"));
        });
    }

    // Shared with the world's services, so a signal emitted here is the one the facade hears.
    std::shared_ptr<ScriptedAdNetwork> network = std::make_shared<ScriptedAdNetwork>();
    // Not owned: it belongs to the object in the world and stays valid across scene loads, because
    // the manager survives them.
    PembleAdManager* manager = nullptr;
    std::vector<std::string> said;
    int declines = 0;
};

// Makes the request that belongs to a type, with arguments that let the video be shown. There is
// no default label, so a type without a case would ask for nothing and fail the caller's count of
// shown videos.
void Ask(PembleAdManager& ads, RewardType type) {
    switch (type) {
        case RewardType::CashReward:
            return ads.showRewardedCashGain(100);
        case RewardType::LevelUpgrade:
            return ads.showRewardedLevelButton();
        case RewardType::IncomeUpgrade:
            return ads.showRewardedIncomeButton();
        case RewardType::NearUpgrade:
            return ads.showRewardedNearMissButton();
        case RewardType::Offer:
            return ads.showRewardedOffer(true);
        case RewardType::PackClaim:
            // Here 0 does not mean pack 0 but the pack due at the current level.
            return ads.showRewardedPackClaimShop(0);
        case RewardType::RaceRestart:
            return ads.showRewardedRestartRace();
    }
}

// The pointer is used after the view is gone, so the name behind it must be null-terminated text
// that lives on, such as a literal.
const char* ResultText(Result result) {
    return std::string_view(game::RewardedResultName(result)).data();
}

TEST(PembleAdManagerTest, TheManagerStartsTheFacadeWithTheKeyAndAnswersTheLevelFlowAcrossLoads) {
    AdWorld t;
    t.StartFacade();
    EXPECT_EQ(t.network->Count("Init 85460dcd9 3"), 1);
    EXPECT_EQ(PembleAdManager::Instance(), t.manager);
    // The level flow finds the manager through this interface, so both lookups must lead to the
    // same object.
    EXPECT_EQ(engine::WorldInstance<game::AdRequests>::Instance(t.world), t.manager);

    // A copy that comes with a later scene removes itself.
    t.world.CreateObject("Ads again").AddComponent<PembleAdManager>();
    // The copy is gone only after a frame, so the step must come before the search.
    t.world.Step(0.01f);
    EXPECT_FALSE(t.world.Objects().Find("Ads again"));
    EXPECT_EQ(PembleAdManager::Instance(), t.manager);

    // Reloads the level to show that the manager stays the instance and that the new scene's
    // buttons still find it.
    game::UiHandler::Instance()->RestartLevelButton();
    EXPECT_EQ(t.Loads(), 1);
    EXPECT_EQ(PembleAdManager::Instance(), t.manager);
    // The new level's press reaches the manager: interval 0, nothing loaded.
    game::UiHandler::Instance()->ShowInterstitialButton();
    EXPECT_THAT(t.said, ElementsAre("interstitial not ready"));
}

TEST(PembleAdManagerTest, TheAppKeyIsReadFromTheBuildSettings) {
    // The process id keeps test processes that run side by side from writing the same file.
    const std::string file =
        ::testing::TempDir() + "ad-settings-" + std::to_string(::getpid()) + ".json";
    testing_support::TestWorld t;
    // The stream is a temporary that is destroyed at the end of the statement, which closes the
    // file before Load reads it.
    std::ofstream(file, std::ios::binary)
        << R"({"pushAppId": "x", "analyticsBaseUrl": "y", "adAppKey": "85460dcd9"})";
    EXPECT_EQ(game::BuildSettings::Load(file, *t.world.Log("state")).adAppKey, "85460dcd9");
    std::ofstream(file, std::ios::binary) << R"({"pushAppId": "x", "analyticsBaseUrl": "y"})";
    EXPECT_EQ(game::BuildSettings::Load(file, *t.world.Log("state")).adAppKey, "");
    // The key is optional: neither the file that has it nor the one that lacks it causes a log
    // line.
    EXPECT_TRUE(t.log->Lines().empty());
    std::filesystem::remove(file);
}

// From level index 3 with "cLevel" moved on to 4 (level number 5): the next
// level is build index 6 and a reload stays on 5.
TEST(PembleAdManagerTest, EachResultAppliesOrDropsThePendingRewardByItsType) {
    // What becomes of the level once the result is in. `finished` applies to a paid video,
    // `dropped` to a skipped or failed one.
    enum Leave { kStays, kNext, kReload };
    struct Case {
        RewardType type;
        std::vector<std::string> asked;  // the request's events
        std::string success;             // the grant's event
        Leave finished, dropped;
        bool declines;
        std::string granted;
    };
    // Cash, level and income leave the level whether paid or not, because the player was on the
    // way out. Near miss and race restart leave only when paid. Offer and pack stay, and instead
    // press the decline button once paid. The offer's request sends no event of its own.
    const Case cases[] = {
        {RewardType::CashReward,
         {"rw_claim3xClick 5"},
         "rw_claim3xSuccess 5",
         kNext,
         kNext,
         false,
         "Money +100"},
        {RewardType::LevelUpgrade,
         {"rw_levelClick 5"},
         "rw_levelSuccess 5",
         kReload,
         kReload,
         false,
         "StartLevel 1"},
        {RewardType::IncomeUpgrade,
         {"rw_incomeClick 5"},
         "rw_incomeSuccess 5",
         kReload,
         kReload,
         false,
         "CashLevel 1"},
        {RewardType::NearUpgrade,
         {"rw_nearMissClick 5"},
         "rw_nearMissSuccess 5",
         kReload,
         kStays,
         false,
         "NearLevel 1"},
        {RewardType::Offer,
         {},
         "rw_offerSuccess 5",
         kStays,
         kStays,
         true,
         "CarOfferClaimed 1, NonButtonStartLevel 3"},
        {RewardType::PackClaim,
         {"rw_packClick 5"},
         "rw_packSuccess 5",
         kStays,
         kStays,
         true,
         "pack 2"},
        {RewardType::RaceRestart,
         {"rw_RaceRestartClick 5"},
         "rw_RaceRestartSuccess 5",
         kReload,
         kStays,
         false,
         "RaceRestartCount 1"},
    };
    for (const Case& c : cases) {
        for (Result result : {Result::Finished, Result::Skipped, Result::Failed}) {
            SCOPED_TRACE(fmt::format("{} {}", game::RewardTypeName(c.type), ResultText(result)));
            AdWorld t;
            t.Ready();
            t.AddOffer();
            // The events and the pack due use the level number, which is this value plus 1. Five
            // levels make a pack, so number 5 already gives pack 2, where number 4 would still
            // give pack 1.
            t.prefs->SetInt(keys::kCLevel, 4);
            t.network->rewardedLoaded = true;
            const double created = t.manager->startTime;
            Ask(*t.manager, c.type);
            EXPECT_EQ(t.network->Count("ShowRewardedVideo"), 1);
            // Moves the clock away from the creation time, so that a restarted interval can be
            // told from an untouched one.
            t.world.Step(2.0f);
            t.Watch(result);

            const bool paid = result == Result::Finished;
            auto events = c.asked;
            if (paid) events.push_back(c.success);
            EXPECT_EQ(t.Rewarded(), events);
            EXPECT_EQ(t.declines, paid && c.declines ? 1 : 0);
            // Only a granted reward restarts the interstitial interval.
            EXPECT_EQ(t.manager->startTime, paid ? t.Clock() : created);
            const Leave leave = paid ? c.finished : c.dropped;
            // A reload and a move to the next level both count as one load; the build index below
            // tells them apart.
            EXPECT_EQ(t.Loads(), leave == kStays ? 0 : 1);
            EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), leave == kNext ? 6 : 5);
            const std::string type(game::RewardTypeName(c.type));
            EXPECT_THAT(t.said, ElementsAre("asked " + type + " shown",
                                            fmt::format("{} {} [{}]", type, ResultText(result),
                                                        paid ? c.granted : "")));
        }
    }
}

// Every placement as a scene's button asks for it, by its request's name:
// the video is shown and pays, with the placement's own events.
TEST(PembleAdManagerTest, EveryPlacementAskedByNamePaysWithItsOwnEvents) {
    for (const game::RewardedPlacement& placement : game::kRewardedPlacements) {
        SCOPED_TRACE(placement.request);
        AdWorld t;
        t.Ready();
        t.AddOffer();
        t.prefs->SetInt(keys::kCLevel, 4);
        t.network->rewardedLoaded = true;
        // Looks the request up by its registered name, the way a button in a scene reaches it, so
        // a name in the table that matches no operation fails here.
        const auto* request = t.world.Registry().FindOperation(*t.manager, placement.request);
        ASSERT_TRUE(request);
        // Each argument must allow a video: a cash amount above 0 and a real car pack, since
        // others are refused. "True" makes the offer change the car, and the remaining requests
        // need no argument.
        const std::string_view argument = placement.kind == RewardType::CashReward  ? "100"
                                          : placement.kind == RewardType::Offer     ? "True"
                                          : placement.kind == RewardType::PackClaim ? "3"
                                                                                    : "";
        (*request)(*t.manager, argument);
        t.Watch(Result::Finished);
        std::vector<std::string> events;
        // Where the scene sends the asked event itself, the manager must not send it again, which
        // leaves only the paid event.
        if (placement.asked.sentBy != game::SentBy::Scene)
            events.push_back(std::string(placement.asked.hook.event) + " 5");
        events.push_back(std::string(placement.paid.hook.event) + " 5");
        EXPECT_EQ(t.Rewarded(), events);
        EXPECT_EQ(t.manager->currentType, placement.kind);
        ASSERT_EQ(t.said.size(), 2u);
        // Compares just the start of the line, because the granted text in the brackets differs
        // from placement to placement.
        EXPECT_EQ(t.said[1].find(std::string(placement.name) + " Finished ["), 0u) << t.said[1];
    }
}

// A row names the operation that pays for it, and the rows of a kind its one name.
TEST(PembleAdManagerTest, EveryPlacementIsPaidByAnOperationOfTheManager) {
    AdWorld t;
    for (const game::RewardedPlacement& placement : game::kRewardedPlacements) {
        SCOPED_TRACE(placement.request);
        // Checks the table against the registry, so a reward name without an operation shows up
        // here and not after a watched video.
        EXPECT_TRUE(t.world.Registry().FindOperation(*t.manager, placement.reward));
        EXPECT_EQ(game::RewardTypeName(placement.kind), placement.name);
    }
}

TEST(PembleAdManagerTest, TheLatestRequestDecidesWhatTheVideoPaysFor) {
    AdWorld t;
    t.Ready();
    t.network->rewardedLoaded = true;
    // Two requests stand before a single result. The second replaces the pending reward of the
    // first, so only near miss is paid, although both click events have gone out.
    t.manager->showRewardedCashGain(100);
    t.manager->showRewardedNearMissButton();
    t.Watch(Result::Finished);
    EXPECT_EQ(t.saved.GetFloat(keys::kNearLevel), 1.0f);
    EXPECT_EQ(t.saved.GetFloat(keys::kMoney), 0.0f);
    // The 4 is the level number for level index 3, the world's default.
    EXPECT_THAT(t.Rewarded(),
                ElementsAre("rw_claim3xClick 4", "rw_nearMissClick 4", "rw_nearMissSuccess 4"));
}

TEST(PembleAdManagerTest, CashIsAddedToTheMoneyRoundedToTwoDecimalsInTheDeviceCulture) {
    // The culture changes only the decimal mark of the stored text; the number read back is the
    // same in both.
    const std::pair<std::string, std::string> cultures[] = {{"en-US", "107.13"},
                                                            {"de-DE", "107,13"}};
    for (const auto& [culture, text] : cultures) {
        SCOPED_TRACE(culture);
        AdWorld t(3, {}, culture);
        t.Ready();
        // 7.126 and 100 make 107.126, which is rounded to 107.13. The third decimal is there to
        // make the rounding visible.
        t.saved.Set(keys::kMoney, 7.126f);
        t.network->rewardedLoaded = true;
        t.manager->showRewardedCashGain(100);
        t.Watch(Result::Finished);
        EXPECT_FLOAT_EQ(t.saved.GetFloat(keys::kMoney), 107.13f);
        EXPECT_EQ(t.saved.TextForm(keys::kMoney), text);
    }
}

TEST(PembleAdManagerTest, AnUpgradeRewardAddsOneAsAFloatAndMarksTheVideoWatched) {
    struct Case {
        RewardType type;
        std::string_view level, watched;
    };
    const Case cases[] = {
        {RewardType::LevelUpgrade, keys::kStartLevel, keys::kLevelWatched},
        {RewardType::IncomeUpgrade, keys::kCashLevel, keys::kIncomeWatched},
        {RewardType::NearUpgrade, keys::kNearLevel, keys::kNearWatched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        AdWorld t;
        t.Ready();
        // Stored as an int on purpose: the reward must read either kind of number and write back a
        // float, here 4 to 5.0.
        t.saved.Set(c.level, 4);
        t.network->rewardedLoaded = true;
        Ask(*t.manager, c.type);
        t.Watch(Result::Finished);
        const auto level = t.saved.Get(c.level);
        // Asserted first, since std::get throws when the variant holds another type.
        ASSERT_TRUE(std::holds_alternative<float>(level));
        EXPECT_EQ(std::get<float>(level), 5.0f);
        EXPECT_TRUE(t.saved.ReadBool(c.watched));
    }
}

TEST(PembleAdManagerTest, AnOfferAddsThreeStartLevelsAndACarOnlyWhenTheCarChanges) {
    for (bool willChange : {false, true}) {
        SCOPED_TRACE(willChange);
        AdWorld t;
        t.Ready();
        t.AddOffer();
        // The start levels go from 2.5 to 5.5 in both rounds, keeping the fraction. The claimed
        // cars go from 1 to 2 only when the car changes.
        t.saved.Set(keys::kNonButtonStartLevel, 2.5f);
        t.saved.Set(keys::kCarOfferClaimed, 1.0f);
        t.network->rewardedLoaded = true;
        t.manager->showRewardedOffer(willChange);
        t.Watch(Result::Finished);
        EXPECT_EQ(t.saved.GetFloat(keys::kNonButtonStartLevel), 5.5f);
        EXPECT_EQ(t.saved.GetFloat(keys::kCarOfferClaimed), willChange ? 2.0f : 1.0f);
        // The offer is closed by a press of its decline button whether or not the car changes.
        EXPECT_EQ(t.declines, 1);
    }
}

TEST(PembleAdManagerTest, ANamedPackIsUnlockedAndActivatedAndTheDuePackOnlyUnlocked) {
    for (int x : {3, 0}) {
        SCOPED_TRACE(x);
        AdWorld t(3);
        t.Ready();
        t.network->rewardedLoaded = true;
        t.manager->showRewardedPackClaimShop(x);
        t.Watch(Result::Finished);
        // Level index 3 is level number 4, which lies in the first five levels, so a claim of 0
        // unlocks pack 1.
        const int pack = x == 0 ? 1 : x;
        EXPECT_EQ(t.Pref(keys::RewardPack(pack)), 1);
        // A claim of 3 makes pack 3 the active one. A claim of 0 unlocks pack 1 but leaves the
        // active pack at 0, so x is the right value both times.
        EXPECT_EQ(t.saved.GetInt(keys::kActivePack), x);
        for (int n = 0; n < 9; ++n)
            EXPECT_EQ(t.saved.ReadBool(keys::PackActive(n)), x != 0 && n == x) << n;
    }
}

TEST(PembleAdManagerTest, AGrantedPackWithoutAVideoIsUnlockedWhenItIsACarPack) {
    // 4 is a car pack, while 0 and 9 lie just outside the range 1 to 8. Here 0 does not stand for
    // the pack due, as it does in a video claim.
    for (int x : {4, 0, 9}) {
        SCOPED_TRACE(x);
        AdWorld t;
        t.Ready();
        t.manager->PackRewardShop(x);
        const bool granted = x == 4;
        EXPECT_EQ(t.Pref(keys::RewardPack(x)), granted ? 1 : 0);
        // The 4 in the event is the level number, index 3 plus 1; that it equals the pack is
        // chance.
        EXPECT_EQ(t.Rewarded(), granted ? std::vector<std::string>{"rw_packSuccess 4"}
                                        : std::vector<std::string>{});
        EXPECT_EQ(t.log->Contains("nothing is granted"), !granted);
    }
}

// Every way a watched video could end up paying nothing: each now pays, or
// no video is shown for it. Claims outside the shop pay the pack due, five
// levels a pack by level number and the last one past it.
TEST(PembleAdManagerTest, AWatchedVideoPaysOrIsNeverShown) {
    // At the largest int a plain index + 1 would overflow, yet the pack due must still come out as
    // the last one, 8.
    constexpr int kMost = std::numeric_limits<int>::max();
    using Ask = std::function<void(AdWorld&)>;
    const auto claim = [](int x, int cLevel) -> Ask {
        // Captures by copy, because the inner function runs long after the call that made it has
        // returned and its parameters are gone.
        return [=](AdWorld& t) {
            t.prefs->SetInt(keys::kCLevel, cLevel);
            t.manager->showRewardedPackClaimShop(x);
        };
    };
    const auto cash = [](int amount) -> Ask {
        return [=](AdWorld& t) { t.manager->showRewardedCashGain(amount); };
    };
    const auto shopClaim = [](int position) -> Ask {
        return [=](AdWorld& t) {
            // At level index 100 the pack due would be 8, so a granted pack 3, 4 or 5 can only
            // come from the claimed node.
            t.prefs->SetInt(keys::kCLevel, 100);
            t.ClaimInShop(position);
        };
    };
    const auto watched = [](AdWorld& t) { t.Watch(Result::Finished); };
    // No video was shown, so the network reports none.
    const auto none = [](AdWorld&) {};
    struct Case {
        const char* what;
        testing_support::RemoteSettingList remote;
        Ask ask;
        std::function<void(AdWorld&)> watch;
        std::vector<std::string> said;
        std::string logged;
        // The ad service announced ready before the request.
        bool announced = true;
    };
    const std::vector<std::string> noPackVideo = {"asked PackClaim unavailable"};
    const std::vector<std::string> noCashVideo = {"asked CashReward unavailable"};
    // The order text is split at "*": position 2 of "0*1*5" is pack 5, while position 4 of "0*2"
    // has no entry and falls back to the node's own number, 4. For the pack due, index 38 is level
    // 39, and 39 / 5 + 1 gives 8; index 39 is level 40, which would give 9 and is held at 8.
    const Case cases[] = {
        {"a shop claim with no order text acts on its node's pack",
         {},
         shopClaim(3),
         watched,
         {"asked PackClaim shown", "PackClaim Finished [pack 3]"},
         ""},
        {"a shop claim past the end of a short order text",
         {{"skinPackReorderv1.7", "0*2"}},
         shopClaim(4),
         watched,
         {"asked PackClaim shown", "PackClaim Finished [pack 4]"},
         ""},
        {"a shop claim at an entry of the order text",
         {{"skinPackReorderv1.7", "0*1*5"}},
         shopClaim(2),
         watched,
         {"asked PackClaim shown", "PackClaim Finished [pack 5]"},
         ""},
        {"a shop claim of the starting pack",
         {},
         shopClaim(0),
         none,
         noPackVideo,
         "the shop's claim of pack 0 would pay nothing"},
        {"the pack due at level index 38",
         {},
         claim(0, 38),
         watched,
         {"asked PackClaim shown", "PackClaim Finished [pack 8]"},
         ""},
        {"the pack due at level index 39, past the last",
         {},
         claim(0, 39),
         watched,
         {"asked PackClaim shown", "PackClaim Finished [pack 8]"},
         ""},
        {"the pack due at the last level index",
         {},
         claim(0, kMost),
         watched,
         {"asked PackClaim shown", "PackClaim Finished [pack 8]"},
         ""},
        {"a claim of pack 9",
         {},
         claim(9, 3),
         none,
         noPackVideo,
         "the claim of pack 9 would pay nothing"},
        {"a claim of pack -1",
         {},
         claim(-1, 3),
         none,
         noPackVideo,
         "the claim of pack -1 would pay nothing"},
        {"a cash video for 0",
         {},
         cash(0),
         none,
         noCashVideo,
         "a cash video for 0 would pay nothing"},
        {"a cash video for -5",
         {},
         cash(-5),
         none,
         noCashVideo,
         "a cash video for -5 would pay nothing"},
        {"a reward the network reports after the close",
         {},
         cash(100),
         [](AdWorld& t) {
             // The close comes before the reward. The result is held back for a while after a
             // close, so the reward that follows still turns it into a finished video.
             t.network->rewardedOpened.Emit();
             t.network->rewardedClosed.Emit();
             t.network->rewardedRewarded.Emit({"DefaultRewardedVideo", "Coins", 1});
         },
         {"asked CashReward shown", "CashReward Finished [Money +100]"},
         ""},
        {"a start level that is no number",
         {},
         [](AdWorld& t) {
             // A bool cannot be counted up as a level, so the grant stays empty and the log names
             // the type.
             t.saved.Set(keys::kStartLevel, true);
             t.manager->showRewardedLevelButton();
         },
         watched,
         {"asked LevelUpgrade shown", "LevelUpgrade Finished []"},
         "the finished LevelUpgrade video paid nothing"},
        // Until the announcement no one would take the result.
        {"a video in the second before the announcement",
         {},
         [](AdWorld& t) {
             // Reports ready without letting the second pass. The network has a video loaded, but
             // the request is still turned down.
             t.network->ready.Emit();
             t.manager->showRewardedCashGain(100);
         },
         watched,
         noCashVideo,
         "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdWorld t(3, c.remote);
        // The row that is not announced emits the ready signal itself in its request, so here only
        // the facade's first frame is run.
        c.announced ? t.Ready() : t.StartFacade();
        t.network->rewardedLoaded = true;
        c.ask(t);
        c.watch(t);
        EXPECT_EQ(t.said, c.said);
        // One expected line means the request was turned down and no video was shown; two lines
        // mean one video and its result.
        EXPECT_EQ(t.network->Count("ShowRewardedVideo"), c.said.size() == 1 ? 0 : 1);
        if (!c.logged.empty()) {
            EXPECT_TRUE(t.log->Contains(c.logged)) << c.logged;
        }
    }
}

TEST(PembleAdManagerTest, TheChecksGoNoAdsThenIntervalThenReadiness) {
    struct Case {
        const char* name;
        int noAds;
        float wait;
        bool ready, replay;
        std::string said;
    };
    // Several rows fail more than one check at once, and the announced reason shows which came
    // first. The first row fails all three and says no-ads; the third fails interval and readiness
    // and says interval.
    const Case cases[] = {
        {"no-ads before all", 1, 0, false, false, "interstitial no-ads"},
        {"no-ads with one due", 1, 31, true, false, "interstitial no-ads"},
        {"interval before readiness", 0, 10, false, false, "interstitial interval"},
        {"interval with one ready", 0, 10, true, true, "interstitial interval replay"},
        {"not ready", 0, 31, false, false, "interstitial not ready"},
        {"shown", 0, 31, true, false, "interstitial shown"},
        {"shown for a replay", 0, 31, true, true, "interstitial shown replay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdWorld t(3, {{"interstitialInterval", "30"}});
        t.Ready();
        t.saved.Set(keys::kIapNoads, c.noAds);
        t.network->interstitialLoaded = c.ready;
        // The interval is 30, so a wait of 31 passes and one of 10 does not.
        t.world.Step(c.wait);
        // Read after the wait and compared at the end: neither asking nor showing restarts the
        // interval.
        const double created = t.manager->startTime;
        c.replay ? t.manager->showInterstitialRetry() : t.manager->showInterstitial();
        const bool shown = c.said.starts_with("interstitial shown");
        EXPECT_THAT(t.said, ElementsAre(c.said));
        EXPECT_EQ(t.network->Count("ShowInterstitial"), shown ? 1 : 0);
        EXPECT_EQ(t.manager->isRestart, c.replay);
        // Going on at once leaves now; a shown one leaves when it closes.
        EXPECT_EQ(t.Loads(), shown ? 0 : 1);
        // The saved mark is set only when an interstitial is really shown on the way to the next
        // level, not for a replay and not when the player goes on at once.
        EXPECT_EQ(t.Pref(keys::kPopUpShown), shown && !c.replay ? 1 : 0);
        EXPECT_EQ(t.manager->startTime, created);
    }
}

TEST(PembleAdManagerTest, TheIntervalRunsOnTheGameClockFromTheLastPass) {
    AdWorld t(3, {{"interstitialInterval", "30"}});
    t.Ready();
    t.network->interstitialLoaded = true;
    const double created = t.manager->startTime;
    // 25 of the 30 seconds are over, so the request is refused and the level is left at once,
    // which is the load counted below.
    t.world.Step(25.0f);
    t.manager->showInterstitial();
    EXPECT_EQ(t.Loads(), 1);
    // Five seconds more, of which time at time scale 0 is none.
    t.world.Time().SetTimeScale(0);
    // These 100 seconds add nothing at scale 0. With the 4 that follow the clock stands at 29,
    // still one short.
    t.world.Step(100.0f);
    t.world.Time().SetTimeScale(1);
    t.world.Step(4.0f);
    t.manager->showInterstitial();
    EXPECT_EQ(t.Loads(), 1);
    // Brings the clock to exactly 30, which is enough: the interval need only be reached, not
    // passed.
    t.world.Step(1.0f);
    t.manager->showInterstitial();
    EXPECT_EQ(t.network->Count("ShowInterstitial"), 1);

    t.network->interstitialOpened.Emit();
    EXPECT_EQ(t.world.Time().TimeScale(), 0.0f);
    // The opened interstitial holds the scale at 0, so the clock is still at 30 after this step.
    t.world.Step(50.0f);
    EXPECT_EQ(t.Clock(), created + 30);
    t.network->interstitialClosed.Emit();
    EXPECT_EQ(t.world.Time().TimeScale(), 1.0f);
    // The interval starts anew when the interstitial closes, not when it is shown.
    EXPECT_EQ(t.manager->startTime, created + 30);
    EXPECT_EQ(t.Loads(), 1);
    EXPECT_THAT(t.said, ElementsAre("interstitial interval", "interstitial interval",
                                    "interstitial shown", "closed left"));

    // A granted reward holds the next one off a full interval, a skipped one does not.
    t.network->rewardedLoaded = true;
    t.world.Step(40.0f);
    t.manager->showRewardedCashGain(5);
    // A skipped video leaves the start of the interval alone, so the 40 seconds before it still
    // count and the next interstitial is shown.
    t.Watch(Result::Skipped);
    t.manager->showInterstitial();
    EXPECT_EQ(t.network->Count("ShowInterstitial"), 2);
    // This close restarts the interval, which is why another 40 seconds follow before the next
    // video.
    t.network->interstitialClosed.Emit();
    t.world.Step(40.0f);
    t.manager->showRewardedCashGain(5);
    t.Watch(Result::Finished);
    // 29.5 seconds after the granted reward is too early; the half second below makes it 30, and
    // the interstitial is shown.
    t.world.Step(29.5f);
    t.manager->showInterstitial();
    EXPECT_EQ(t.network->Count("ShowInterstitial"), 2);
    t.world.Step(0.5f);
    t.manager->showInterstitial();
    EXPECT_EQ(t.network->Count("ShowInterstitial"), 3);
}

// A listener between the manager's close handler and the facade's forward
// moves "cLevel" on, so a second leave would load another scene.
TEST(PembleAdManagerTest, WithNoIntervalTheForwardedCloseDoesNotLeaveTheLevelAgain) {
    AdWorld t(3);
    // Connected before the facade starts, so this runs ahead of the facade's forward but behind
    // the handler the manager already has.
    t.network->interstitialClosed.Connect([&t] { t.prefs->SetInt(keys::kCLevel, 9); });
    t.Ready();
    t.network->interstitialLoaded = true;
    // With 4 the level goes on to build index 6. A second leave would read the 9 set by the
    // listener and show as another load.
    t.prefs->SetInt(keys::kCLevel, 4);
    t.manager->showInterstitial();
    t.network->interstitialOpened.Emit();
    t.network->interstitialClosed.Emit();
    EXPECT_EQ(t.Loads(), 1);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 6);
    // A close nobody asked for leaves nothing.
    t.network->interstitialClosed.Emit();
    EXPECT_EQ(t.Loads(), 0);
    EXPECT_THAT(t.said, ElementsAre("interstitial shown", "closed left", "closed stayed"));
}

// Both ways to fail are tried, before the interstitial opened and after it, when the time scale is
// already at 0 and has to be put back.
TEST(PembleAdManagerTest, AnInterstitialThatFailsToShowEndsAsIfItClosed) {
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened);
        AdWorld t(3, {{"interstitialInterval", "30"}});
        t.Ready();
        t.network->interstitialLoaded = true;
        t.world.Step(30.0f);
        t.manager->showInterstitialRetry();
        if (opened) t.network->interstitialOpened.Emit();
        t.network->interstitialShowFailed.Emit({520, "expired"});
        EXPECT_EQ(t.world.Time().TimeScale(), 1.0f);
        // A failed show restarts the interval just as a close does.
        EXPECT_EQ(t.manager->startTime, t.Clock());
        EXPECT_EQ(t.Loads(), 1);
        // A close that still arrives after the failure finds the level already left, so it is
        // announced as "stayed" and loads nothing.
        t.network->interstitialClosed.Emit();
        EXPECT_EQ(t.Loads(), 0);
        EXPECT_THAT(t.said,
                    ElementsAre("interstitial shown replay", "show failed left", "closed stayed"));
    }
}

TEST(PembleAdManagerTest, AResumeAfterAnOpenedInterstitialRestoresTheTimeScaleOnly) {
    AdWorld t;
    t.Ready();
    // A scale the manager did not set is not its to restore.
    t.world.Time().SetTimeScale(0);
    // A pause and resume with no interstitial open: a scale of 0 set by someone else has to
    // survive it.
    t.world.SetApplicationPause(true);
    t.world.SetApplicationPause(false);
    EXPECT_EQ(t.world.Time().TimeScale(), 0.0f);
    t.world.Time().SetTimeScale(1);

    t.network->interstitialLoaded = true;
    t.manager->showInterstitial();
    t.network->interstitialOpened.Emit();
    t.world.SetApplicationPause(true);
    // Going into the pause changes nothing; only the resume puts the scale back.
    EXPECT_EQ(t.world.Time().TimeScale(), 0.0f);
    t.world.SetApplicationPause(false);
    EXPECT_EQ(t.world.Time().TimeScale(), 1.0f);
    // The resume must not count as the close, or the level would be left twice when the real one
    // comes.
    EXPECT_EQ(t.Loads(), 0);
    // The close that comes later still leaves the level.
    t.network->interstitialClosed.Emit();
    EXPECT_EQ(t.Loads(), 1);
}

TEST(PembleAdManagerTest, TheBannerRunsOnlyWhenRemoteAsksAndNeverOnceNoAdsIsOwned) {
    struct Case {
        std::string isBannerActive;  // "" for none
        int noAds;
        int loads;
    };
    // Only the row with "true" and no-ads not owned loads a banner. A missing setting counts the
    // same as "false", and owning no-ads outweighs "true".
    const Case cases[] = {{"", 0, 0}, {"true", 0, 1}, {"false", 0, 0}, {"true", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isBannerActive + " no-ads " + std::to_string(c.noAds));
        testing_support::RemoteSettingList remote;
        // Leaves the setting out altogether for the first row, which is a different case from
        // sending "false".
        if (!c.isBannerActive.empty()) remote.emplace_back("isBannerActive", c.isBannerActive);
        AdWorld t(3, remote);
        t.saved.Set(keys::kIapNoads, c.noAds);
        t.Ready();
        EXPECT_EQ(t.network->Count("LoadBanner"), c.loads);
        // The space behind the banner depends on no-ads alone, so it stays visible even when the
        // remote setting asks for no banner.
        EXPECT_EQ(t.Object("Level/BannerBack").ActiveSelf(), c.noAds == 0);
    }
    // A load still under way when no-ads is bought does not stay on screen.
    AdWorld t(3, {{"isBannerActive", "true"}});
    t.Ready();
    t.network->bannerLoaded.Emit();
    EXPECT_EQ(t.network->Count("DestroyBanner"), 0);
    // No-ads is saved between two load reports, so the same signal that was harmless before now
    // has the banner destroyed.
    t.saved.Set(keys::kIapNoads, 1);
    t.network->bannerLoaded.Emit();
    EXPECT_EQ(t.network->Count("DestroyBanner"), 1);
}

// In the shop no level controller is registered: the events still go out,
// what acts on a level scene is skipped and said.
TEST(PembleAdManagerTest, InTheShopRewardsAreStoredAndTheLevelSceneCallsSkipped) {
    struct Case {
        std::function<void(PembleAdManager&)> ask;
        Result result;
        std::vector<std::string> events;
        std::string logged;
    };
    const Case cases[] = {
        {[](PembleAdManager& m) { m.showRewardedPackClaimShopEvent(3); },
         Result::Finished,
         {"rw_packClickShop 4", "rw_packSuccessShop 4"},
         "no level controller: no car offer"},
        {[](PembleAdManager& m) { m.showRewardedLevelButton(); },
         Result::Finished,
         {"rw_levelClick 4", "rw_levelSuccess 4"},
         "no level controller: the reload is skipped"},
        {[](PembleAdManager& m) { m.showRewardedCashGain(10); },
         Result::Skipped,
         {"rw_claim3xClick 4"},
         "no level controller: the next level is skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        AdWorld t;
        t.Ready();
        t.LoadShop();
        // Confirms the premise: with a level controller present, the skipped calls would go
        // through and nothing would be logged.
        ASSERT_FALSE(game::UiHandler::Instance());
        t.network->rewardedLoaded = true;
        c.ask(*t.manager);
        t.Watch(c.result);
        EXPECT_EQ(t.Rewarded(), c.events);
        EXPECT_TRUE(t.log->Contains(c.logged));
        // In a level the paid upgrade would reload and the skipped cash video would move on; here
        // neither may load a scene.
        EXPECT_EQ(t.Loads(), 0);
    }
    // A second world follows a shop claim through to storage and screen: the pack is unlocked,
    // made active and drawn as in use.
    AdWorld t;
    t.Ready();
    game::ShopUIController& shop = t.LoadShop();
    t.network->rewardedLoaded = true;
    t.manager->showRewardedPackClaimShopEvent(3);
    t.Watch(Result::Finished);
    EXPECT_EQ(t.Pref(keys::RewardPack(3)), 1);
    EXPECT_EQ(t.saved.GetInt(keys::kActivePack), 3);
    // The shop was redrawn.
    EXPECT_EQ(shop.nodes[3]->Owner().GetComponent<game::NodeComponent>()->State(),
              game::NodeState::InUse);
}

TEST(PembleAdManagerTest, WithoutAnActiveDeclineButtonTheRewardIsKeptAndALevelOfferIsSaid) {
    // `declines` counts presses of the offer's button, and `warned` tells whether the log says
    // that the offer stays open.
    struct Case {
        const char* name;
        bool offer, active, fromShop;
        int declines;
        bool warned;
    };
    // An inactive button is not pressed and is treated like a missing one. A claim from the shop
    // expects no offer, so it raises no warning.
    const Case cases[] = {
        {"active", true, true, false, 1, false},
        {"inactive", true, false, false, 0, true},
        {"none", false, false, false, 0, true},
        {"none, claimed from the shop", false, false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdWorld t;
        t.Ready();
        if (c.offer) t.AddOffer(c.active);
        t.network->rewardedLoaded = true;
        // The request itself says whether it comes from the shop; all four rows run in the level
        // scene.
        c.fromShop ? t.manager->showRewardedPackClaimShopEvent(2)
                   : t.manager->showRewardedPackClaimShop(2);
        t.Watch(Result::Finished);
        EXPECT_EQ(t.Pref(keys::RewardPack(2)), 1);
        EXPECT_EQ(t.declines, c.declines);
        EXPECT_EQ(t.log->Contains("the offer stays open"), c.warned);
    }
}

TEST(PembleAdManagerTest, NumbersGivenByNameAreTruncatedAndHeldInTheIntegerRange) {
    // The expected bounds for numbers too large for an int. Converting such a value directly is
    // undefined in C++, so it has to be held in range first.
    constexpr int kMost = std::numeric_limits<int>::max();
    constexpr int kLeast = std::numeric_limits<int>::lowest();
    struct Case {
        std::string text;
        int cash;
        bool logged;
    };
    // The fraction is cut towards zero, so 2.9 gives 2 and -2.9 gives -2. 1e12 ends at the largest
    // int, and a text that is no number counts as 0 and is logged.
    const Case cases[] = {
        {"100", 100, false},    {"2.9", 2, false},        {"-2.9", -2, false},
        {"1e12", kMost, false}, {"-1e12", kLeast, false}, {"lots", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The network is never made ready here. No video is needed, because the amount is kept or
        // refused when the request is made.
        AdWorld t;
        const auto* ask = t.world.Registry().FindOperation(*t.manager, "showRewardedCashGain");
        ASSERT_TRUE(ask);
        (*ask)(*t.manager, c.text);
        // A video for no money is refused, and says the amount it was asked for.
        if (c.cash > 0)
            EXPECT_EQ(t.manager->moneyGain, c.cash);
        else
            EXPECT_TRUE(
                t.log->Contains(fmt::format("a cash video for {} would pay nothing", c.cash)));
        EXPECT_EQ(t.log->Contains("is no number"), c.logged);
    }
    AdWorld t;
    // This request takes a yes or no given as text, and the manager keeps it until the reward is
    // paid.
    const auto* offer = t.world.Registry().FindOperation(*t.manager, "showRewardedOffer");
    (*offer)(*t.manager, "True");
    EXPECT_TRUE(t.manager->willCarChange);
    (*offer)(*t.manager, "False");
    EXPECT_FALSE(t.manager->willCarChange);
}

}  // namespace
