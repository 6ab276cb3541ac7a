/*
 * Drives a level's UiHandler through whole rounds in a simulated LevelWorld and checks what each
 * call leaves behind. A test seeds the stores or remote settings, calls Play with a zero-based
 * level index, calls the controller as a button or the game would, and advances time with Step or
 * Run so that delayed screens and scene loads take effect. Results are read back from the
 * preference and saved-value stores, the sent events, the ad requests, the log and the active
 * scene. Seeding comes before Play where the controller reads a value on creation. The count-up
 * tests sample the win screen's text frame by frame and compare values and times.
 */
#include "engine/InputState.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "support/LevelWorld.h"
#include "support/RemoteDocument.h"

#include "game/level/Blur.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using game::UiHandler;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::LevelWorld;
namespace keys = game::keys;

// GoogleTest builds this fixture anew for each test, so stores, events and log start fresh.
// Table-driven tests below declare a local LevelWorld with the same name inside the loop, which
// hides this one and gives each case its own world.
struct UiHandlerTest : ::testing::Test {
    LevelWorld t;
};

// Level index 4 is shown and reported as level 5: titles and events count from one, while the
// stores and Play count from zero.
TEST_F(UiHandlerTest, TheLevelWaitsOnItsStartScreenAndATouchOutsideTheInterfaceStartsIt) {
    UiHandler& level = t.Play(4);
    EXPECT_EQ(level.levelText->text, "LEVEL 5");
    EXPECT_FALSE(level.isGameStarted);
    EXPECT_FALSE(level.blur->enabled);

    // A press on the start screen's button is the interface's.
    t.world.Input().PressPointer({20, 20});
    // Input is looked at frame by frame, so the press and the release each get a step of their
    // own. Neither may start the level while the pointer is over the button.
    t.world.Step(0.01f);
    t.world.Input().ReleasePointer();
    t.world.Step(0.01f);
    EXPECT_FALSE(level.isGameStarted);
    EXPECT_THAT(t.Events(), IsEmpty());

    t.prefs->SetInt(keys::kCLevel, 4);
    // The money is stored before the touch because the start event carries the amount held at that
    // moment, with grouping and two decimals: 1234.5 becomes "1,234.50".
    t.saved.Set(keys::kMoney, 1234.5f);
    t.world.Input().PressPointer({200, 300});
    t.world.Step(0.01f);
    EXPECT_TRUE(level.isGameStarted);
    EXPECT_FALSE(t.Object("Canvas/Start").ActiveSelf());
    EXPECT_TRUE(t.Object("Canvas/Play").ActiveSelf());
    EXPECT_THAT(t.Events(), ElementsAre("level_started 5"));
    EXPECT_EQ(t.LastEvent()["key_string1"], "cash");
    EXPECT_EQ(t.LastEvent()["value_string1"], "1,234.50");
}

// The pointer goes down before the scene exists and is never released, so a start that waited for
// a new press inside the level would miss it.
TEST_F(UiHandlerTest, ATouchHeldThroughTheLoadStartsTheLevelOnItsFirstFrame) {
    t.world.Input().PressPointer({200, 300});
    UiHandler& level = t.Play(0);
    EXPECT_TRUE(level.isGameStarted);
    EXPECT_THAT(t.Events(), ElementsAre("level_started 1"));
}

// Uses TEST rather than the fixture because the culture has to be given to the world's
// constructor. German formatting swaps the separators, so 1234.5 is reported as "1.234,50".
TEST(UiHandlerCultureTest, CashIsWrittenInTheDevicesNumberFormat) {
    LevelWorld t("de-DE");
    UiHandler& level = t.Play(0);
    t.saved.Set(keys::kMoney, 1234.5f);
    level.StartGameButton();
    EXPECT_EQ(t.LastEvent()["value_string1"], "1.234,50");
}

// Which of the level's endings act, called in order in one level.
TEST_F(UiHandlerTest, TheFirstEndingOfALevelWinsAndTheOthersDoNothing) {
    // Each row lists calls made back to back. A failure sends its event and adds one to attempt (2
    // to 3); a completion advances cLevel (3 to 4) and sets attempt to 0; a lost race ends the
    // level but sends nothing and leaves both values alone.
    struct Case {
        const char* name;
        std::vector<std::function<void(UiHandler&)>> calls;
        std::vector<std::string> events;
        int cLevel;   // afterwards
        int attempt;  // afterwards, from 2
    };
    auto over = [](UiHandler& l) { l.GameOver(); };
    auto finish = [](UiHandler& l) { l.LevelFinish(); };
    auto race = [](UiHandler& l) { l.RaceFinish(); };
    auto fail = [](UiHandler& l) { l.PopRaceFail(); };
    auto start = [](UiHandler& l) { l.StartGameButton(); };
    const Case cases[] = {
        {"failed, then finished", {over, finish, race}, {"level_failed 4"}, 3, 3},
        {"finished, then failed", {finish, over, race}, {"level_completed 4"}, 4, 0},
        {"race won, then failed", {race, over, finish, fail}, {"level_completed 4"}, 4, 0},
        {"race lost, then won", {fail, race, finish, over}, {}, 3, 2},
        {"failed before the start, then a touch", {over, start, over}, {"level_failed 4"}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelWorld t;
        UiHandler& level = t.Play(3);
        // Starting from 2 tells the three results apart: 3 for a counted failure, 0 for a reset
        // and 2 for no change.
        t.prefs->SetInt(keys::kAttempt, 2);
        // No frame runs between the calls, so the first ending has to lock out the others at once
        // and not on a later update. In the last row this also covers the start button: after a
        // failure it sends no "level_started".
        for (const auto& call : c.calls) call(level);
        EXPECT_EQ(t.Events(), c.events);
        EXPECT_TRUE(level.isGameEnded);
        EXPECT_EQ(t.Pref(keys::kCLevel), c.cLevel);
        EXPECT_EQ(t.Pref(keys::kAttempt), c.attempt);
    }
}

// The lose screen is due one second after the failure. The two runs bracket it: still hidden at
// 0.95 s, shown by 1.05 s.
TEST_F(UiHandlerTest, AFailurePopsTheLoseScreenASecondLaterAndItsButtonReplaysTheLevel) {
    UiHandler& level = t.Play(5);
    level.StartGameButton();
    level.GameOver();
    EXPECT_FALSE(t.Object("Canvas/Play").ActiveSelf());
    t.Run(0.95);
    EXPECT_FALSE(t.Object("Canvas/Lose").ActiveSelf());
    t.Run(0.1);
    EXPECT_TRUE(t.Object("Canvas/Lose").ActiveSelf());
    EXPECT_FALSE(level.blur->enabled);
    // With no ad manager the button loads the level directly and logs that once. Level index 5
    // lives at build index 7, so the replay returns to 7.
    level.ShowInterstitialButtonRestart();
    EXPECT_EQ(t.log->Count("no ad manager: levels load without interstitials"), 1);
    t.world.Step(0.01f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 7);
}

// The win screen is due after half a second, checked at 0.45 s and 0.55 s. Unlike a failure, a
// finish leaves the play canvas active, and the new cLevel is stored at once, before the screen
// appears.
TEST_F(UiHandlerTest, AFinishAdvancesAndPopsTheBlurredWinScreenHalfASecondLater) {
    UiHandler& level = t.Play(5);
    level.StartGameButton();
    level.LevelFinish();
    EXPECT_EQ(t.Pref(keys::kCLevel), 6);
    EXPECT_TRUE(t.Object("Canvas/Play").ActiveSelf());
    t.Run(0.45);
    EXPECT_FALSE(t.Object("Canvas/Win").ActiveSelf());
    t.Run(0.1);
    EXPECT_TRUE(t.Object("Canvas/Win").ActiveSelf());
    EXPECT_TRUE(level.blur->enabled);
    t.UseAdManager();
    // With an ad manager the button asks for the ad and leaves the loading to a later NextLevel
    // call, which the test makes itself. cLevel is 6 by then, so build index 8 loads.
    level.ShowInterstitialButton();
    EXPECT_THAT(t.ads.asked, ElementsAre("showInterstitial"));
    level.NextLevel();
    t.world.Step(0.01f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 8);
}

TEST_F(UiHandlerTest, TheControllerKeepsTheRemoteSettingsItReadsWhenCreated) {
    // The settings must be in place before Play, since the controller copies them into its fields
    // when it is created.
    testing_support::SetRemote(t.world, {{"firstInterstitialLevel", "4"},
                                         {"iosReviewLevel", "7"},
                                         {"skinPackReorderv1.7", "0*2*1"},
                                         {"ablevelv1.7bc", "1"},
                                         {"raceRewards", "M5*L1"}});
    UiHandler& level = t.Play(0);
    EXPECT_EQ(level.interstitialStartLevel, 4);
    EXPECT_EQ(level.iosReviewLevel, 7);
    EXPECT_EQ(level.skinPackReorder, "0*2*1");
    EXPECT_EQ(level.ablevelno, 1);
    EXPECT_EQ(level.rewardString, "M5*L1");
}

TEST_F(UiHandlerTest, PastTheOpeningRunTheStoredSceneLoadsAndOneOutsideTheBuildIsRepaired) {
    UiHandler& level = t.Play(3);
    // Level index 70 lies past the opening run, where the scene comes from the stored rLevel and
    // not from cLevel. A valid 33 is therefore loaded as it stands.
    t.prefs->SetInt(keys::kCLevel, 70);
    t.prefs->SetInt(keys::kRLevel, 33);
    level.NextLevel();
    t.world.Step(0.01f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 33);
    t.prefs->SetInt(keys::kRLevel, 999);
    // The step above switched scenes, so the controller is fetched again; the earlier reference
    // belongs to the scene that was left.
    UiHandler::Instance()->RestartLevelButton();
    t.world.Step(0.01f);
    // The unusable 999 is replaced by the table's entry for cLevel 70. The repair is also written
    // back to the store, so the next load starts from a valid scene.
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), game::kLevelNos[70]);
    EXPECT_EQ(t.Pref(keys::kRLevel), game::kLevelNos[70]);
    EXPECT_TRUE(t.log->Contains("rLevel 999 is no level scene of the build"));
}

// The gate compares the stored cLevel, already advanced by the finish, with the setting minus one.
// With "3", finishing index 0 stores 1, below 2, so no ad is asked for; finishing index 1 stores 2
// and the ad is asked for. With no setting, ads are asked for from the first level.
TEST_F(UiHandlerTest, TheInterstitialGateGoesByTheFirstInterstitialLevel) {
    struct Case {
        std::string firstInterstitialLevel;  // "" for none
        int finished;                        // level index finished before the press
        bool asks;
    };
    const Case cases[] = {
        {"", 0, true},  {"0", 0, true}, {"3", 0, false},
        {"3", 1, true}, {"3", 5, true}, {"5", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstInterstitialLevel + " after " + std::to_string(c.finished));
        LevelWorld t;
        if (!c.firstInterstitialLevel.empty())
            testing_support::SetRemote(t.world,
                                       {{"firstInterstitialLevel", c.firstInterstitialLevel}});
        UiHandler& level = t.Play(c.finished);
        t.UseAdManager();
        // The finish has to come before the buttons: it moves cLevel to finished + 1, which is the
        // value the gate sees.
        level.LevelFinish();
        level.ShowInterstitialButton();
        level.ShowInterstitialButtonRestart();
        const std::vector<std::string> asked = {"showInterstitial", "showInterstitialRetry"};
        EXPECT_EQ(t.ads.asked, c.asks ? asked : std::vector<std::string>{});
        // No step has run, so a direct load is still pending here. A press either asks the ad
        // manager or queues a load, never both.
        EXPECT_EQ(t.world.Scenes().HasPendingLoad(), !c.asks);
    }
}

// Stored and remote integers at the ends of their range, through a whole
// round: boot, a failure and its replay, a finish and the next boot. Each
// boot lands on a level scene, nothing overflows, and each repair is logged.
TEST(OutOfRangeIntegersTest, EveryRoundGoesOnAndEveryRepairIsLogged) {
    // One row per limit. At the largest cLevel both the title's "+ 1" and the advance on finish
    // are held at the maximum, so the level after the round is the same one. The smallest
    // firstInterstitialLevel is held when one is subtracted, and still lets ads through; the
    // largest can lose one without overflowing, so it logs no repair and merely keeps ads away.
    constexpr int kMost = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        int cLevel, attempt;
        std::string firstInterstitialLevel;  // "" for none
        int boots;
        std::string title;
        int attemptAfter;
        bool asks;  // the lose screen's button goes through the ad manager
        int cLevelAfter, bootsAfter;
        std::string logged;  // "" for no repair
    };
    const Case cases[] = {
        {"in range", 3, 0, "", 5, "LEVEL 4", 1, true, 4, 6, ""},
        {"cLevel below 0", -5, 0, "", 2, "LEVEL 1", 1, true, 1, 3,
         "cLevel -5 is below 0; it is read as level index 0"},
        {"cLevel at the largest", kMost, 0, "", game::kLevelNos[47], "LEVEL 2147483647", 1, true,
         kMost, game::kLevelNos[47],
         "cLevel 2147483647 + 1 passes the integer range; it is held at 2147483647"},
        {"attempt at the largest", 3, kMost, "", 5, "LEVEL 4", kMost, true, 4, 6,
         "attempt 2147483647 + 1 passes the integer range; it is held at 2147483647"},
        {"firstInterstitialLevel at the smallest", 3, 0, "-2147483648", 5, "LEVEL 4", 1, true, 4, 6,
         "firstInterstitialLevel -2147483648 + -1 passes the integer range; it is held at "
         "-2147483648"},
        {"firstInterstitialLevel at the largest", 3, 0, "2147483647", 5, "LEVEL 4", 1, false, 4, 6,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelWorld t;
        if (!c.firstInterstitialLevel.empty())
            testing_support::SetRemote(t.world,
                                       {{"firstInterstitialLevel", c.firstInterstitialLevel}});
        // Both integers are stored before any scene loads, so that the routing and the controller
        // meet the raw values and not ones a normal start has written.
        t.prefs->SetInt(keys::kCLevel, c.cLevel);
        t.prefs->SetInt(keys::kAttempt, c.attempt);
        const game::LevelRouting boot{game::kLevelCount, 3, 0, game::kLevelNos, game::kLevelNosB};
        auto log = t.world.Log("game");
        t.world.Scenes().LoadScene(0);
        t.world.Step(0.01f);
        // Plays the part of the boot scene: the stored progress is turned into a build index,
        // which is then loaded. With cLevel 3 that is 5, and with -5, read as index 0, it is 2.
        const int boots = boot.RouteToStoredLevel(*t.prefs, LevelWorld::kScenes, log.get());
        EXPECT_EQ(boots, c.boots);
        t.world.Scenes().LoadScene(boots);
        t.world.Step(0.01f);
        t.UseAdManager();
        UiHandler* level = UiHandler::Instance();
        ASSERT_TRUE(level);
        EXPECT_EQ(level->levelText->text, c.title);
        level->GameOver();
        EXPECT_EQ(t.Pref(keys::kAttempt), c.attemptAfter);
        level->ShowInterstitialButtonRestart();
        EXPECT_EQ(t.ads.asked, c.asks ? std::vector<std::string>{"showInterstitialRetry"}
                                      : std::vector<std::string>{});
        // A failure leaves cLevel alone, so the replay must land on the scene that was booted. In
        // the row where no ad is asked for, the previous press has already queued a load; the
        // restart leads to the same scene.
        level->RestartLevelButton();
        t.world.Step(0.01f);
        EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), c.boots);
        // The replay brought a new controller, so its ending is open again and the finish can
        // count although the earlier one had failed.
        UiHandler::Instance()->LevelFinish();
        EXPECT_EQ(t.Pref(keys::kCLevel), c.cLevelAfter);
        // Routing runs a second time on what the round left in the stores, which shows that the
        // next start is valid too.
        EXPECT_EQ(boot.RouteToStoredLevel(*t.prefs, LevelWorld::kScenes, log.get()), c.bootsAfter);
        if (c.logged.empty()) {
            EXPECT_FALSE(t.log->Contains("passes the integer range"));
            EXPECT_FALSE(t.log->Contains("is below 0"));
        } else {
            EXPECT_TRUE(t.log->Contains(c.logged));
        }
    }
}

TEST_F(UiHandlerTest, EveryWayOutOfAMilestoneLevelSendsItsTokenOnce) {
    // Level indexes 9 and 19 are the tenth and twentieth levels, hence "tok010" and "tok020".
    // Index 10 is no milestone, and a failure at 9 sends nothing because the level has not been
    // left behind.
    struct Case {
        const char* name;
        std::function<void(UiHandler&)> leave;
        int levelIndex;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"finish at 9", [](UiHandler& l) { l.LevelFinish(); }, 9, {"tok010"}},
        {"finish at 19", [](UiHandler& l) { l.LevelFinish(); }, 19, {"tok020"}},
        {"finish at 10", [](UiHandler& l) { l.LevelFinish(); }, 10, {}},
        {"next-level button at 9", [](UiHandler& l) { l.NextLevelButton(); }, 9, {"tok010"}},
        {"race won at 19", [](UiHandler& l) { l.RaceFinish(); }, 19, {"tok020"}},
        {"race skipped at 9",
         [](UiHandler& l) {
             l.PopRaceFail();
             l.RaceFailSkip();
         },
         9,
         {"tok010"}},
        {"failure at 9", [](UiHandler& l) { l.GameOver(); }, 9, {}},
        {"empty token at 29", [](UiHandler& l) { l.LevelFinish(); }, 29, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelWorld t;
        UiHandler& level = t.Play(c.levelIndex);
        // Leaving twice stands for a repeated press or a second ending; the expected list still
        // holds at most one token.
        c.leave(level);
        c.leave(level);
        EXPECT_THAT(t.host.attribution->Events(), ::testing::ElementsAreArray(c.sent));
    }
}

// This button skips ahead without counting as a completion: cLevel goes from 2 to 3 and no event
// is sent. The second press finds the level already advanced.
TEST_F(UiHandlerTest, TheNextLevelButtonAdvancesOncePerLevelAndNeverAfterACompletion) {
    UiHandler& level = t.Play(2);
    level.NextLevelButton();
    level.NextLevelButton();
    EXPECT_EQ(t.Pref(keys::kCLevel), 3);
    EXPECT_THAT(t.Events(), IsEmpty());

    // Playing again in the same world loads a new controller, so the once-per-level rule starts
    // over. Here the finish takes cLevel from 6 to 7 and the button must not make it 8.
    UiHandler& next = t.Play(6);
    next.LevelFinish();
    next.NextLevelButton();
    EXPECT_EQ(t.Pref(keys::kCLevel), 7);
}

// The race outcomes: what each leaves in the stores and on the screen.
TEST_F(UiHandlerTest, RaceOutcomesCountWinsAndRestartsAndPickTheScreen) {
    // A win adds to the win count and clears the restarts. A loss changes neither, so a retry
    // keeps its count. A skip after a loss completes the level and clears the restarts but earns
    // no win, and a skip with no loss before it is ignored.
    struct Case {
        const char* name;
        std::function<void(UiHandler&)> outcome;
        std::vector<std::string> events;
        int cLevel;
        float winCount;
        float restartCount;
        const char* screen;
        int loaded;  // the build index loaded by the outcome itself, -1 none
    };
    const Case cases[] = {
        {"won",
         [](UiHandler& l) { l.RaceFinish(); },
         {"level_completed 10"},
         10,
         1,
         0,
         "Canvas/RaceWin",
         -1},
        {"lost", [](UiHandler& l) { l.PopRaceFail(); }, {}, 9, 0, 2, "Canvas/RaceFail", -1},
        {"lost and skipped",
         [](UiHandler& l) {
             l.PopRaceFail();
             l.RaceFailSkip();
             l.RaceFailSkip();
         },
         {"level_completed 10"},
         10,
         0,
         0,
         "Canvas/RaceFail",
         12},
        {"skipped without a loss",
         [](UiHandler& l) { l.RaceFailSkip(); },
         {},
         9,
         0,
         2,
         nullptr,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelWorld t;
        UiHandler& level = t.Play(9);
        t.saved.Set(keys::kRaceRestartCount, 2.0f);
        c.outcome(level);
        // Gives the delayed screens time to appear. It is left out when the outcome loads a scene
        // itself, since that load is what the row checks.
        if (c.loaded < 0) t.Run(3.3);
        EXPECT_EQ(t.Events(), c.events);
        EXPECT_EQ(t.Pref(keys::kCLevel), c.cLevel);
        EXPECT_EQ(t.saved.GetFloat(keys::kRaceWinCount), c.winCount);
        EXPECT_EQ(t.saved.GetFloat(keys::kRaceRestartCount), c.restartCount);
        if (c.loaded >= 0) {
            t.world.Step(0.01f);
            EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), c.loaded);
            // The race screens belonged to the scene that has just been replaced, so there is
            // nothing left to look up.
            continue;
        }
        for (const char* screen : {"Canvas/RaceWin", "Canvas/RaceFail"}) {
            const bool shown = c.screen && std::string(screen) == c.screen;
            EXPECT_EQ(t.Object(screen).ActiveSelf(), shown) << screen;
        }
        // The blur goes with the win screen alone; a lost race shows its panel unblurred.
        EXPECT_EQ(level.blur->enabled, c.screen && std::string(c.screen) == "Canvas/RaceWin");
    }
}

TEST_F(UiHandlerTest, EveryEndingIsAnnouncedWithTheLevelItEndedAndWhatItPaid) {
    struct Case {
        const char* name;
        float restarts;  // rewarded restarts of the race before it ends
        std::function<void(UiHandler&)> end;
        // "outcome index build score granted", and for a race "rung R restarts N".
        std::vector<std::string> announced;
    };
    const Case cases[] = {
        {"finish", 0, [](UiHandler& l) { l.LevelFinish(); }, {"completed 9 11 7 "}},
        {"failure", 0, [](UiHandler& l) { l.GameOver(); }, {"failed 9 11 7 "}},
        {"race won",
         0,
         [](UiHandler& l) { l.RaceFinish(); },
         {"race_won 9 11 7 M1300 rung 1 restarts 0"}},
        {"race won after two restarts",
         2,
         [](UiHandler& l) { l.RaceFinish(); },
         {"race_won 9 11 7 M1300 rung 1 restarts 2"}},
        {"race lost and skipped",
         1,
         [](UiHandler& l) {
             l.PopRaceFail();
             l.RaceFailSkip();
         },
         {"race_lost 9 11 7  rung 1 restarts 1", "race_skipped 9 11 7  rung 1 restarts 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelWorld t;
        // One earlier win selects rung 1, which is why the race rows expect "M1300" and "rung 1".
        // The plain finish and failure carry no rung although the same count is stored.
        t.saved.Set(keys::kRaceWinCount, 1.0f);
        t.saved.Set(keys::kRaceRestartCount, c.restarts);
        std::vector<std::string> announced;
        // Connected before Play and held for the rest of the case, because a scoped connection
        // ends when it is destroyed. The list it writes to is declared first and so outlives it.
        auto connection =
            game::LevelEvents::Of(t.world).ended.ConnectScoped([&](const game::LevelEnding& e) {
                std::string text = std::string(game::LevelOutcomeName(e.outcome)) + " " +
                                   std::to_string(e.levelIndex) + " " +
                                   std::to_string(e.buildIndex) + " " + std::to_string(e.score) +
                                   " " + e.granted;
                // The rung is set for race endings only and has to be tested before it is read.
                // When nothing was granted the text keeps the empty field, which explains the
                // double space in "7  rung 1".
                if (e.rung)
                    text += " rung " + std::to_string(e.rung->rungIndex) + " restarts " +
                            std::to_string(e.restarts);
                announced.push_back(text);
            });
        UiHandler& level = t.Play(9);
        level.score = 7;
        c.end(level);
        EXPECT_EQ(announced, c.announced);
        // A race that is over leaves no restarts to the next.
        const bool raceOver = c.announced.back().starts_with("race_won") ||
                              c.announced.back().starts_with("race_skipped");
        // The win after two restarts announces 2 while the store already holds 0 here: the
        // announcement carries the count as it was before the reset.
        EXPECT_EQ(t.saved.GetFloat(keys::kRaceRestartCount), raceOver ? 0.0f : c.restarts);
    }
}

// The completion event must show the money from before the reward. With 200 stored and "M1300"
// due, it reports "200.00" and the store ends at 1500; "L3" adds 3 to the start level and leaves
// the money alone.
TEST_F(UiHandlerTest, ARaceWinPaysTheScheduledRungAfterReportingTheMoneyBeforeIt) {
    struct Case {
        int winCount;
        const char* stores;  // what the rung changed
    };
    // The built-in schedule: rung 0 "L3", rung 1 "M1300".
    for (const Case& c : {Case{0, "NonButtonStartLevel"}, Case{1, "Money"}}) {
        SCOPED_TRACE(c.stores);
        LevelWorld t;
        t.saved.Set(keys::kRaceWinCount, static_cast<float>(c.winCount));
        t.saved.Set(keys::kMoney, 200.0f);
        // Read before the race so that the check is on the increase and does not depend on the
        // value a new world starts with.
        const int startLevel = t.saved.GetInt(keys::kNonButtonStartLevel);
        UiHandler& level = t.Play(9);
        level.RaceFinish();
        EXPECT_EQ(t.LastEvent()["value_string1"], "200.00");
        const bool money = std::string(c.stores) == "Money";
        EXPECT_EQ(t.saved.GetFloat(keys::kMoney), money ? 1500.0f : 200.0f);
        EXPECT_EQ(t.saved.GetInt(keys::kNonButtonStartLevel), startLevel + (money ? 0 : 3));
        EXPECT_EQ(t.saved.GetFloat(keys::kRaceWinCount), static_cast<float>(c.winCount + 1));
    }
}

TEST_F(UiHandlerTest, WithoutAnAdManagerTheRaceRetryWarnsAndThePanelStays) {
    UiHandler& level = t.Play(9);
    level.PopRaceFail();
    level.RaceFailRetry();
    // The second press shows that the warning is logged once and not per press.
    level.RaceFailRetry();
    EXPECT_EQ(t.log->Count("races cannot be restarted by a video"), 1);
    t.UseAdManager();
    level.RaceFailRetry();
    EXPECT_THAT(t.ads.asked, ElementsAre("showRewardedRestartRace"));
    EXPECT_TRUE(t.Object("Canvas/RaceFail").ActiveSelf());
}

// At level index 0 the controller keeps the old win count in rewardNo and then resets the store.
// At index 3 it keeps the same 4 but leaves the store as it was.
TEST_F(UiHandlerTest, TheWinCountIsTakenAndResetAtTheFirstLevelOfEachHundredAndOne) {
    for (int cLevel : {0, 3}) {
        LevelWorld t;
        t.saved.Set(keys::kRaceWinCount, 4.0f);
        UiHandler& level = t.Play(cLevel);
        EXPECT_EQ(level.rewardNo, 4);
        // Compares the typed values: the reset writes an integer 0, while the untouched entry is
        // still the float that was set.
        EXPECT_EQ(t.saved.Get(keys::kRaceWinCount),
                  cLevel == 0 ? platform::SavedValue(0) : platform::SavedValue(4.0f));
    }
}

// The layout can change in two ways: at once, by the call on a running level, or when a level is
// created with the purchase already stored. The second Play covers the latter.
TEST_F(UiHandlerTest, TheBannerLayoutFollowsTheNoAdsPurchase) {
    t.Play(1);
    EXPECT_TRUE(t.Object("Level/BannerBack").ActiveSelf());
    EXPECT_FALSE(t.Object("Level/NoAdsBack").ActiveSelf());
    UiHandler::Instance()->DisableBannerBackgrounds();
    EXPECT_FALSE(t.Object("Level/BannerBack").ActiveSelf());
    EXPECT_TRUE(t.Object("Level/NoAdsBack").ActiveSelf());

    t.saved.Set(keys::kIapNoads, 1);
    t.Play(2);
    EXPECT_FALSE(t.Object("Level/BannerBack").ActiveSelf());
    EXPECT_TRUE(t.Object("Level/NoAdsBack").ActiveSelf());
}

// The first controller stays the instance, and the newcomer takes its whole object with it, which
// is gone after one step.
TEST_F(UiHandlerTest, ASecondControllerInTheSameSceneRemovesItsObject) {
    UiHandler& level = t.Play(1);
    auto& copy = t.world.CreateObject("Copy");
    copy.AddComponent<UiHandler>();
    t.world.Step(0.01f);
    EXPECT_EQ(UiHandler::Instance(), &level);
    EXPECT_EQ(t.world.Objects().Find("Copy"), nullptr);
}

// The texts the count-up writes, each with the time after the pop it showed up.
struct Shown {
    std::string text;
    double after;
};

// Frames of 1/256 s, which add up exactly: each wait ends on the first frame
// at or after its time, so it is late by less than one frame.
constexpr float kFrame = 1.0f / 256;

// Calls the win screen directly and samples the text after each frame, recording changes only.
// Text written by the pop itself is the starting point and is not in the list, and two changes
// within one frame would show as one.
std::vector<Shown> CountUp(int score, double seconds) {
    LevelWorld t;
    UiHandler& level = t.Play(1);
    level.score = score;
    level.PopWinCanvas();
    const double popped = t.world.Time().GameTime();
    std::vector<Shown> shown;
    std::string last = level.calculText->text;
    while (t.world.Time().GameTime() - popped < seconds) {
        t.world.Step(kFrame);
        if (level.calculText->text != last) {
            last = level.calculText->text;
            shown.push_back({last, t.world.Time().GameTime() - popped});
        }
    }
    return shown;
}

std::vector<std::string> Texts(const std::vector<Shown>& shown) {
    std::vector<std::string> texts;
    for (const Shown& s : shown) texts.push_back(s.text);
    return texts;
}

// At `expected` or up to one frame late for each of `waits` waits.
void ExpectAtOrJustAfter(double actual, double expected, int waits) {
    EXPECT_GE(actual, expected - 1e-9);
    EXPECT_LT(actual, expected + waits * kFrame + 1e-9);
}

// A step lasts 5 / score seconds after a lead of 0.7 s. For 23 that is about 0.217 s, so "+10"
// comes at about 0.917 s and "+23" three steps later; the last step is cut short to end on the
// score. Scores of 0 and 3 record no change.
TEST(CountUpTest, TheMoneyCountsUpInStepsOfFiveEndingOnTheScore) {
    EXPECT_THAT(CountUp(0, 3), IsEmpty());
    EXPECT_THAT(CountUp(3, 3), IsEmpty());
    const auto eight = CountUp(8, 3);
    ASSERT_THAT(Texts(eight), ElementsAre("+8"));
    ExpectAtOrJustAfter(eight[0].after, 0.7 + 5.0 / 8, 3);
    const auto twentyThree = CountUp(23, 3);
    ASSERT_THAT(Texts(twentyThree), ElementsAre("+10", "+15", "+20", "+23"));
    ExpectAtOrJustAfter(twentyThree[0].after, 0.7 + 5.0 / 23, 3);
    ExpectAtOrJustAfter(twentyThree[3].after - twentyThree[0].after, 3 * 5.0 / 23, 3);
}

TEST(CountUpTest, ALargeScoreShowsANewValueEveryStepUpToTheScore) {
    const auto shown = CountUp(250, 3);
    // From 10 to 250 in fives makes 49 values. A step lasts 5 / 250 = 0.02 s, about five frames,
    // so none is swallowed between samples.
    ASSERT_EQ(shown.size(), 49u);
    EXPECT_EQ(shown.front().text, "+10");
    EXPECT_EQ(shown.back().text, "+250");
    ExpectAtOrJustAfter(shown.front().after, 0.72, 3);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        std::string expected = "+";
        expected += std::to_string(10 + 5 * static_cast<int>(i));
        EXPECT_EQ(shown[i].text, expected);
        // Each step is timed from the frame the one before it ended on, so just one wait can be
        // late here.
        ExpectAtOrJustAfter(shown[i].after - shown[i - 1].after, 0.02, 1);
    }
}

// Every hook is an operation called by name, as a scene's button or the level
// script calls it, that sends its event with the level number, also again.
TEST_F(UiHandlerTest, EveryHookSendsItsEventWithTheLevelNumber) {
    UiHandler& level = t.Play(6);
    std::vector<std::string> expected;
    // Walks the hook table itself, so a new hook is covered without touching the test. The
    // expected events are built in call order, because the final comparison is ordered.
    for (const game::AnalyticsHook& hook : game::kAnalyticsHooks) {
        level.Owner().SendMessage(hook.operation);
        expected.push_back(std::string(hook.event) + " 7");
    }
    // The names the analytics service knows, misspellings included.
    level.Owner().SendMessage("inc_levelSuccess");
    level.Owner().SendMessage("rw_LevelClick");
    level.Owner().SendMessage("rw_LevelClick");
    // The event names differ from the operation names on purpose: "inc_levelSuccess" sends
    // "inc_LecelSuccess". Correcting the spelling would change what the service receives.
    expected.insert(expected.end(), {"inc_LecelSuccess 7", "rw_levelClick 7", "rw_levelClick 7"});
    EXPECT_EQ(t.Events(), expected);
}

}  // namespace
