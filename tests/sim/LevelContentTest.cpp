#include "engine/components/AudioSource.h"
#include "game/level/Blur.h"
#include "game/level/UiHandler.h"
#include "game/services/VelmoraCore.h"
#include "game/state/ProgressKeys.h"
#include "platform/simulated/SimulatedHaptics.h"
#include "sim/LevelScript.h"
#include "support/ContentWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::UiHandler;
namespace keys = game::keys;

using testing_support::ContentWorld;

TEST(LevelContentTest, TheBuildListBootsIntoTheFirstLevelSceneQuietly) {
    ContentWorld t;
    EXPECT_EQ(t.world.Scenes().SceneCount(), 57);
    EXPECT_EQ(t.world.Scenes().At(1)->name, "Boot");
    t.world.Scenes().LoadScene(1);
    t.Run(0.7, 0.1f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 2);
    EXPECT_EQ(t.host.push->initializedWith.size(), 1u);
    EXPECT_EQ(t.host.push->initializedWith[0].size(), 36u);
    ASSERT_NE(UiHandler::Instance(), nullptr);
    EXPECT_EQ(UiHandler::Instance()->levelText->text, "LEVEL 1");
    EXPECT_TRUE(t.log->Lines().empty());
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
    EXPECT_THAT(t.Events(),
                ::testing::ElementsAre("level_started", "bonusRoad_Enter", "level_completed"));
    EXPECT_EQ(t.host.haptics->Played().size(), 5u);
    const auto& audio = *t.world.Objects().Find("Level/Audio")->GetComponent<engine::AudioSource>();
    EXPECT_EQ(audio.played.Count(), 5u);
    EXPECT_EQ(audio.played.Latest().clip, "collect");
    EXPECT_EQ(
        t.world.Objects().Find("Canvas/Win/Progress/Percent")->GetComponent<engine::Text>()->text,
        "20%");

    t.Click({45, 28});
    t.world.Step(0.01f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 3);
    EXPECT_EQ(UiHandler::Instance()->levelText->text, "LEVEL 2");
}

TEST(LevelContentTest, TheHostChoosesTheOutcomeOfTheTemplatesScript) {
    ContentWorld t;
    t.FirstLevel();
    t.world.Objects().FindObjectOfType<sim::LevelScript>()->outcome = "raceLoss";
    t.Click({45, 80});
    t.Run(4);
    EXPECT_TRUE(t.world.Objects().Find("Canvas/RaceFail"));
    t.Click({66, 28});
    t.world.Step(0.01f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 3);
    EXPECT_THAT(t.Events(),
                ::testing::ElementsAre("level_started", "bonusRoad_Enter", "level_completed"));
}

}  // namespace
