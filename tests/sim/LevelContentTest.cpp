/*
 * Plays the game's own content from scene to scene: a test builds a ContentWorld, which loads the
 * build list, enters a scene, sends pointer clicks and runs simulated time. The checks then read
 * what results from that: the active scene, screen objects, saved values, queued analytics types,
 * haptics and logged warnings. Level() and Scene() pass through scene 0 first and start collecting
 * events once that wait is over, so the exact event lists below hold nothing queued before it. The
 * lengths given to Run() are fitted to durations in the content, so a longer drive there needs a
 * longer run here.
 */
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/components/AudioSource.h"
#include "game/level/Blur.h"
#include "game/level/UiHandler.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/state/ProgressKeys.h"
#include "platform/CharacterKit.h"
#include "platform/simulated/SimulatedHaptics.h"
#include "sim/LevelScript.h"
#include "support/ContentWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using game::UiHandler;
namespace keys = game::keys;

using testing_support::ContentWorld;

TEST(LevelContentTest, TheBuildListBootsIntoTheFirstLevelSceneQuietly) {
    ContentWorld t;
    // Index 0 is the start-up scene, 1 is Boot, 2 to 56 are the 55 levels and 57 is the shop,
    // which makes 58.
    EXPECT_EQ(t.world.Scenes().SceneCount(), 58);
    EXPECT_EQ(t.world.Scenes().At(1)->name, "Boot");
    t.Scene(1);
    // Boot has to hand over to the first level by itself within this run; nothing is clicked.
    t.Run(1.2, 0.1f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 2);
    // The router and the push manager each start the service, with the same id;
    // the manager outlives the boot scene and hears the player's answer.
    ASSERT_EQ(t.host.push->initializedWith.size(), 2u);
    EXPECT_EQ(t.host.push->initializedWith[0].size(), 36u);
    EXPECT_EQ(t.host.push->initializedWith[1], t.host.push->initializedWith[0]);
    EXPECT_EQ(t.host.push->prompts, 1);
    const std::vector<std::string> events = t.Events();
    // Counted instead of matched as a list, so other events may lie between them. The player is
    // prompted once, yet both starts of the service report the answer and the user id.
    EXPECT_EQ(std::count(events.begin(), events.end(), "push_notification_accepted"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "onesig_" + t.host.push->PushUserId()), 2);
    ASSERT_NE(UiHandler::Instance(), nullptr);
    EXPECT_EQ(UiHandler::Instance()->levelText->text, "LEVEL 1");
    EXPECT_TRUE(t.Warnings().empty());
}

TEST(LevelContentTest, ALevelOfTheTemplatePlaysFromTheTouchToTheNextLevel) {
    ContentWorld t;
    UiHandler& level = t.FirstLevel();
    // The settings button is the interface's; the road is not.
    t.Click({10, 10});
    EXPECT_FALSE(level.isGameStarted);
    t.Click({45, 80});
    EXPECT_TRUE(level.isGameStarted);
    // A drive of 3 s, the win screen half a second later, then about a second of count-up.
    t.Run(6);
    EXPECT_TRUE(level.isGameEnded);
    EXPECT_TRUE(t.world.Objects().Find("Canvas/Win"));
    EXPECT_TRUE(level.blur->enabled);
    EXPECT_EQ(level.calculText->text, "+25");
    EXPECT_EQ(t.saved.GetFloat(keys::kMoney), 25.0f);
    // ElementsAre fixes the order and the number of events, so an additional event on the way
    // fails here too.
    EXPECT_THAT(t.Events(),
                ::testing::ElementsAre("level_started", "bonusRoad_Enter", "level_completed"));
    // Five pick-ups, and the two props that break by themselves on the way.
    EXPECT_EQ(t.host.haptics->Played().size(), 7u);
    const auto& audio = *t.world.Objects().Find("Level/Audio")->GetComponent<engine::AudioSource>();
    EXPECT_EQ(audio.played.Count(), 5u);
    EXPECT_EQ(audio.played.Latest().clip, "collect");
    EXPECT_EQ(
        t.world.Objects().Find("Canvas/Win/Progress/Percent")->GetComponent<engine::Text>()->text,
        "20%");

    // Click() already steps twice, once for the press and once for the release; the further step
    // comes before the new scene is read.
    t.Click({45, 28});
    t.world.Step(0.01f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 3);
    EXPECT_EQ(UiHandler::Instance()->levelText->text, "LEVEL 2");
}

TEST(LevelContentTest, TheTemplatesSceneryRunsByItself) {
    ContentWorld t;
    t.FirstLevel();
    engine::ObjectStore& objects = t.world.Objects();
    // A copy of the position taken before the start, to compare with the cone's place after the
    // run.
    const engine::Vector3 cone = objects.Find("Scenery/Cones/Cone0")->Transform().Position();
    t.Click({45, 80});
    // Long enough to pass the breaking of the props at 2 s, but short of the end of the 3 s drive.
    t.Run(2.5);
    // The road's money from its first frame on, and the first copy of the timed run.
    EXPECT_EQ(objects.Find("Scenery/Money")->Transform().Children().size(), 199u);
    EXPECT_FALSE(objects.FindObjectsOfType<platform::CharacterMaker>().empty());
    EXPECT_NE(objects.Find("Scenery/Cones/Cone0")->Transform().Position(), cone);
    // The props break by themselves at 2 s.
    EXPECT_EQ(objects.Find("Scenery/Props/Barrel/Whole"), nullptr);
    EXPECT_NE(objects.Find("Scenery/Props/Barrel/Chunk0"), nullptr);
    EXPECT_THAT(t.Warnings(), ::testing::IsEmpty());
}

TEST(LevelContentTest, TheHostChoosesTheOutcomeOfTheTemplatesScript) {
    ContentWorld t;
    t.FirstLevel();
    // Set before the click that starts the level, so that the script finds the changed outcome
    // when its drive ends. Scene 2 is not one of the race scenes; the outcome alone brings up the
    // race screen.
    t.world.Objects().FindObjectOfType<sim::LevelScript>()->outcome = "raceLoss";
    t.Click({45, 80});
    t.Run(4);
    EXPECT_TRUE(t.world.Objects().Find("Canvas/RaceFail"));
    t.Click({66, 28});
    t.world.Step(0.01f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 3);
    // LevelScriptTest expects no level_completed for a raceLoss that is left on its fail screen.
    // Here the list is read after the click that moves on to scene 3, and the event is expected in
    // it.
    EXPECT_THAT(t.Events(),
                ::testing::ElementsAre("level_started", "bonusRoad_Enter", "level_completed"));
}

TEST(LevelContentTest, EveryLevelSceneLoadsQuietlyWithOneControllerAndOneScript) {
    ContentWorld t;
    // Scene 0 is loaded once for the whole loop, not before each level as Scene() would do.
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.01f);
    std::set<int> races;
    for (int index = 2; index <= 56; ++index) {
        const std::string name = t.world.Scenes().At(index)->name;
        SCOPED_TRACE(name);
        // Indices below 10 are padded: 2 gives "Level 02" and 11 gives "Level 11".
        EXPECT_EQ(name, (index < 10 ? "Level 0" : "Level ") + std::to_string(index));
        t.world.Scenes().LoadScene(index);
        t.world.Step(0.01f);
        EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), index);
        EXPECT_EQ(t.world.Objects().FindObjectsOfType<UiHandler>(true).size(), 1u);
        auto scripts = t.world.Objects().FindObjectsOfType<sim::LevelScript>(true);
        // Ends the whole test, not just this round, because scripts[0] is read next.
        ASSERT_EQ(scripts.size(), 1u);
        // An autopilot picks its outcome from the race flag, so the two must agree.
        EXPECT_EQ(scripts[0]->race, scripts[0]->outcome.starts_with("race"));
        if (scripts[0]->race) races.insert(index);
        // The log belongs to the one world of this loop, so a warning from an early scene is seen
        // again in later rounds; the first scene name reported is the one to look at.
        EXPECT_THAT(t.Warnings(), ::testing::IsEmpty());
    }
    EXPECT_EQ(races, (std::set<int>{11, 21, 31, 41, 51}));
}

TEST(LevelContentTest, ARaceSceneEndsOnTheResultsScreenWhichMovesOn) {
    ContentWorld t;
    // Set before the scene loads. The first level has number 0 and build index 2, so number 9
    // belongs to index 11.
    t.prefs->SetInt(keys::kCLevel, 9);
    UiHandler& level = t.Level(11);
    EXPECT_TRUE(t.world.Objects().Find("Canvas/Start/Race"));
    t.Click({45, 80});
    // A drive of 4 s, then the results screen 3.2 s after the finish.
    t.Run(8);
    EXPECT_TRUE(level.isGameEnded);
    EXPECT_TRUE(t.world.Objects().Find("Canvas/RaceWin"));
    EXPECT_EQ(t.saved.GetFloat(keys::kRaceWinCount), 1.0f);
    // The ladder shows the first race won and slides a rung to the left.
    engine::Transform& ladder = t.world.Objects().Find("Canvas/RaceWin/Ladder")->Transform();
    // Builds a path under the ladder, such as "Rung1/Label", and returns the object there. The
    // part has to exist, because the result of Find is dereferenced at once.
    auto part = [&](int k, std::string_view name) -> engine::SceneObject& {
        return ladder.Find("Rung" + std::to_string(k) + "/" + std::string(name))->Owner();
    };
    auto label = [&](int k) { return part(k, "Label").GetComponent<engine::Text>()->text; };
    EXPECT_EQ(label(0), "DONE");
    EXPECT_EQ(label(1), "1300$");
    EXPECT_EQ(label(6), "NEW \n PACK !");
    EXPECT_TRUE(part(0, "Tick").ActiveSelf());
    EXPECT_FALSE(part(1, "Tick").ActiveSelf());
    // Time for the slide to finish; the position and the driver are read only after it.
    t.Run(2);
    EXPECT_NEAR(ladder.Position().x, -225, 0.01f);
    // With one race won the driver sits on rung 0, the rung that is ticked and reads DONE, and not
    // yet on rung 1.
    EXPECT_TRUE(part(0, "Racer/Driver").ActiveSelf());
    EXPECT_FALSE(part(1, "Racer/Driver").ActiveSelf());
    EXPECT_THAT(t.Warnings(), ::testing::IsEmpty());
    t.Click({45, 28});
    t.world.Step(0.01f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 12);
}

TEST(LevelContentTest, TheStartScreensShopButtonReportsItselfAndOpensTheShop) {
    ContentWorld t;
    t.Level(2);
    t.Click({12, 152});
    t.world.Step(0.01f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), t.world.Scenes().IndexOf("Shop"));
    // Contains leaves room for other events, as only the button's own report matters here.
    EXPECT_THAT(t.Events(), ::testing::Contains("shop_ButtonClick"));
    EXPECT_THAT(t.Warnings(), ::testing::IsEmpty());
}

TEST(LevelContentTest, TheShopSceneIsFoundByNameAndLoadsQuietly) {
    ContentWorld t;
    const int shop = t.world.Scenes().IndexOf("Shop");
    // The shop has to lie behind the last level, index 56, or it would fall among the indices that
    // the level loop walks through.
    EXPECT_GT(shop, 56);
    t.world.Scenes().LoadScene("Shop");
    t.world.Step(0.01f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), shop);
    const engine::SceneObject* title = t.world.Objects().Find("Canvas/Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->GetComponent<engine::Text>()->text, "SHOP");
    EXPECT_THAT(t.Warnings(), ::testing::IsEmpty());
}

}  // namespace
