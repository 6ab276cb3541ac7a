/*
 * Tests the level script on a small level built in code, apart from the game's content. Play()
 * sets up a level by its zero-based number, Script() adds an object carrying a LevelScript
 * described in JSON, and Start() presses the start button, after which simulated time drives the
 * script to its outcome. The checks read the events, the score, the saved money and the level
 * number. Event texts end in the one-based number, so Play(3) yields "level_started 4".
 */
#include "engine/ComponentRegistry.h"
#include "engine/ObjectStore.h"
#include "sim/LevelScript.h"

#include "engine/SceneLoader.h"
#include "sim/SimComponents.h"
#include "support/LevelWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::UiHandler;
using sim::LevelScript;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::LevelWorld;
namespace keys = game::keys;

// A level with a script on an object of its own, as a level scene carries it.
struct ScriptedLevel : LevelWorld {
    // The script type has to be registered before Script() builds a scene that names
    // "LevelScript".
    ScriptedLevel() { sim::RegisterSimComponents(world.Registry()); }

    // `fields` is pasted in as text and must be one whole JSON component, braces and "type"
    // included. The reference points into the world, so it is of use only while the object
    // "Script" lives.
    LevelScript& Script(const std::string& fields) {
        engine::BuildScene(world, nlohmann::json::parse(R"({"objects": [{"name": "Script",
            "components": [)" + fields + "]}]}"),
                           "Level");
        return *world.Objects().Find("Script")->GetComponent<LevelScript>();
    }
    void Start() {
        UiHandler::Instance()->StartGameButton();
        world.Step(0.01f);
    }
};

// Money picked up counts whatever the outcome: 100 saved before plus 23 gives 123, even after a
// failure. The level number moves from 3 to 4 for the two wins and stays at 3 for the two losses.
TEST(LevelScriptTest, EachOutcomeEndsTheLevelAfterTheDriveWithTheMoneyPickedUp) {
    struct Case {
        std::string outcome;
        std::vector<std::string> events;
        const char* screen;
        int cLevel;
    };
    const Case cases[] = {
        {"finish", {"level_started 4", "level_completed 4"}, "Canvas/Win", 4},
        {"fail", {"level_started 4", "level_failed 4"}, "Canvas/Lose", 3},
        {"raceWin", {"level_started 4", "level_completed 4"}, "Canvas/RaceWin", 4},
        {"raceLoss", {"level_started 4"}, "Canvas/RaceFail", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        // A new world for each case, so that saved money and level numbers don't carry over.
        ScriptedLevel t;
        t.saved.Set(keys::kMoney, 100.0f);
        UiHandler& level = t.Play(3);
        // 23 does not divide evenly among 4 pick-ups, so this also checks that the parts still add
        // up to exactly 23.
        t.Script(R"({"type": "LevelScript", "outcome": ")" + c.outcome +
                 R"(", "duration": 2, "money": 23, "pickups": 4})");
        t.Start();
        // With the step in Start() this makes 1.91 s, just short of the 2 s drive. The 4 s that
        // follow leave time for the screens that appear some while after the finish.
        t.Run(1.9);
        EXPECT_FALSE(level.isGameEnded);
        t.Run(4.0);
        EXPECT_TRUE(level.isGameEnded);
        EXPECT_EQ(t.Events(), c.events);
        EXPECT_EQ(level.score, 23);
        EXPECT_EQ(t.saved.GetFloat(keys::kMoney), 123.0f);
        EXPECT_TRUE(t.Object(c.screen).ActiveSelf());
        EXPECT_EQ(t.Pref(keys::kCLevel), c.cLevel);
    }
}

TEST(LevelScriptTest, TheScriptHoldsUntilTheStartAndCallsItsHooksOnTheWay) {
    ScriptedLevel t;
    t.Play(0);
    // Only the hooks are given, so the final score of 25 and a drive that ends within 4 s come
    // from the script's defaults.
    t.Script(R"({"type": "LevelScript", "hooks": ["bonusRoad_Enter", "bonusRoad_Crash"]})");
    // Far longer than the drive itself, to show that time before the start does not count towards
    // it.
    t.Run(10);
    EXPECT_THAT(t.Events(), IsEmpty());
    EXPECT_EQ(UiHandler::Instance()->score, 0);
    t.Start();
    t.Run(4);
    EXPECT_THAT(t.Events(), ElementsAre("level_started 1", "bonusRoad_Enter 1", "bonusRoad_Crash 1",
                                        "level_completed 1"));
    EXPECT_EQ(UiHandler::Instance()->score, 25);
}

// The default 25 split over 5 pick-ups is 5 each, and two of them are collected by 2.06 s, which
// gives 10. The 6 s after GameOver() would cover the rest of the drive, yet they add neither money
// nor a second ending.
TEST(LevelScriptTest, ALevelEndedByOtherMeansStopsTheScript) {
    ScriptedLevel t;
    UiHandler& level = t.Play(2);
    LevelScript& script = t.Script(R"({"type": "LevelScript", "duration": 6, "pickups": 5})");
    t.Start();
    t.Run(2.05);
    level.GameOver();
    t.Run(6);
    EXPECT_THAT(t.Events(), ElementsAre("level_started 3", "level_failed 3"));
    EXPECT_EQ(level.score, 10);
    // The script keeps the outcome it was given, though the level ended as failed.
    EXPECT_EQ(script.outcome, "finish");
}

TEST(LevelScriptTest, AFinishShowsTheCarOfferItNamesAndItsDeclineClosesIt) {
    for (std::string outcome : {"finish", "fail"}) {
        SCOPED_TRACE(outcome);
        ScriptedLevel t;
        t.Play(3);
        // Built directly because Script() makes a single object, while the offer needs a holder
        // and an inactive child that the script can name by its path.
        engine::BuildScene(
            t.world,
            nlohmann::json::parse(R"({"objects": [
            {"name": "Holder", "children": [{"name": "Offer", "active": false}]},
            {"name": "Script", "components": [{"type": "LevelScript", "outcome": ")" +
                                  outcome + R"(", "duration": 1, "offer": "Holder/Offer"}]}]})"),
            "Level");
        LevelScript& script = *t.world.Objects().Find("Script")->GetComponent<LevelScript>();
        ASSERT_TRUE(script.offer.Get());
        engine::SceneObject& offer = *script.offer.Get();
        t.Start();
        t.Run(1.1);
        EXPECT_EQ(offer.ActiveSelf(), outcome == "finish");
        // Also called after "fail", where the offer was not shown; closing must then leave it
        // inactive.
        script.CloseOffer();
        EXPECT_FALSE(offer.ActiveSelf());
    }
}

TEST(LevelScriptTest, AnUnknownOutcomeIsLoggedAndTheLevelFinishes) {
    ScriptedLevel t;
    UiHandler& level = t.Play(1);
    // Zero pick-ups and zero money are valid input and must leave the score at 0.
    t.Script(R"({"type": "LevelScript", "outcome": "crash", "pickups": 0, "money": 0})");
    t.Start();
    t.Run(4);
    EXPECT_TRUE(t.log->Contains("level script: unknown outcome \"crash\"; the level finishes"));
    EXPECT_EQ(t.Pref(keys::kCLevel), 2);
    EXPECT_EQ(level.score, 0);
}

// A cycle is complete when the one-based number of the won level divides by 5: 4 + 1 = 5 and 9 + 1
// = 10 move the bar to pack 2, while 5 + 1 = 6 does not. A failed level 5 leaves it at 1.
TEST(LevelScriptTest, AWonLevelThatCompletesAPackCycleMovesTheBarToTheNextPack) {
    struct Case {
        int cLevel;
        const char* outcome;
        int pack;  // "PackToProgress" afterwards, from 1 with cycles of 5
    };
    for (const Case& c :
         {Case{4, "finish", 2}, Case{5, "finish", 1}, Case{4, "fail", 1}, Case{9, "raceWin", 2}}) {
        SCOPED_TRACE(std::to_string(c.cLevel) + " " + c.outcome);
        ScriptedLevel t;
        t.Play(c.cLevel);
        t.Script(std::string(R"({"type": "LevelScript", "outcome": ")") + c.outcome + "\"}");
        t.Start();
        t.Run(4);
        EXPECT_EQ(t.saved.GetInt(keys::kPackToProgress), c.pack);
    }
}

}  // namespace
