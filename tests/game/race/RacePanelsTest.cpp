/*
 * Checks the texts and visibility of the two race panels against stored progress. The fail panel's
 * text is tested first as a plain function of three numbers, then through a panel that reads them
 * from the stores. Panels are built in a GameWorld, and a step lets them start and write their
 * text.
 */
#include "engine/SceneObject.h"
#include "game/race/RaceFailUIHandler.h"
#include "game/race/RaceStartUI.h"

#include "game/state/ProgressKeys.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

namespace keys = game::keys;

// Builds the expected markup, which has to match the panel's string character for character.
std::string Enemy(int x, int y) {
    return "<size=75%> Enemy Level  <size=100%>" + std::to_string(x) +
           "<size=70%>>> <size=85%><color=#FF5151>" + std::to_string(y);
}

TEST(RaceFailPanelTest, TheRivalsLevelIsThreeAboveAndAtTheStartLevelsLessThreePerRestart) {
    struct Case {
        float startLevel, nonButton, restarts;
        int x, y;
    };
    // With 10 + 2.5 and no restarts the sum 12.5 gives 15 and 12. With 4 and two restarts it is 4
    // - 6 = -2: the second number stops at 0, while the first still shows 1.
    const Case cases[] = {
        {10, 2.5f, 0, 15, 12}, {4, 0, 2, 1, 0},       {4, 0, 1, 4, 1},
        {0, 0, 0, 3, 0},       {2.9f, 0, 0.5f, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startLevel) + " " + std::to_string(c.restarts));
        EXPECT_EQ(game::RaceFailUIHandler::EnemyLevelText(c.startLevel, c.nonButton, c.restarts),
                  Enemy(c.x, c.y));
    }
    // A stored level past the integers is held at their largest, not wrapped.
    const auto huge = game::RaceFailUIHandler::EnemyLevelText(1e30f, 0, 0);
    EXPECT_EQ(huge, "<size=75%> Enemy Level  <size=100%>" +
                        std::to_string(std::numeric_limits<int>::max() + 3LL) +
                        "<size=70%>>> <size=85%><color=#FF5151>" +
                        std::to_string(std::numeric_limits<int>::max()));
}

struct RacePanelTest : ::testing::Test {
    // A panel with its text, its behaviour woken and started on the next step.
    template <class T>
    T& Make() {
        auto& panel = t.world.CreateObject("Panel");
        auto& text = t.world.CreateObject("Text", &panel).AddComponent<engine::Text>();
        T& behaviour = panel.AddComponent<T>();
        // Set before the next step, when the behaviour starts and writes to it.
        behaviour.levelText = &text;
        return behaviour;
    }
    testing_support::GameWorld t;
};

TEST_F(RacePanelTest, TheStartPanelNamesTheRaceByTheLevelsTens) {
    // The number is cLevel / 10 + 1 in whole numbers, so 9 gives 1 and 10 gives 2.
    for (const auto& [cLevel, shown] :
         {std::pair{0, "RACE NO.1"}, {9, "RACE NO.1"}, {10, "RACE NO.2"}, {49, "RACE NO.5"}}) {
        SCOPED_TRACE(cLevel);
        testing_support::GameWorld w;
        w.prefs->SetInt(keys::kCLevel, cLevel);
        auto& panel = w.world.CreateObject("Panel");
        auto& text = w.world.CreateObject("Text", &panel).AddComponent<engine::Text>();
        panel.AddComponent<game::RaceStartUI>().levelText = &text;
        w.world.Step(0.01f);
        EXPECT_EQ(text.text, shown);
        EXPECT_TRUE(panel.ActiveSelf());
    }
}

TEST_F(RacePanelTest, AReplayedRaceHidesTheStartPanelButStillWritesIt) {
    t.prefs->SetInt(keys::kCLevel, 9);
    // One stored restart marks the race as a replay.
    t.saved.Set(keys::kRaceRestartCount, 1.0f);
    auto& start = Make<game::RaceStartUI>();
    t.world.Step(0.01f);
    EXPECT_FALSE(start.Owner().ActiveSelf());
    EXPECT_EQ(start.levelText->text, "RACE NO.1");
}

TEST_F(RacePanelTest, TheContinueButtonPutsTheStartPanelAway) {
    auto& start = Make<game::RaceStartUI>();
    t.world.Step(0.01f);
    start.ContinueButton();
    EXPECT_FALSE(start.Owner().ActiveSelf());
}

TEST_F(RacePanelTest, TheFailPanelReadsTheStoresWhenFirstShown) {
    t.saved.Set(keys::kStartLevel, 10.0f);
    t.saved.Set(keys::kNonButtonStartLevel, 2.5f);
    auto& fail = Make<game::RaceFailUIHandler>();
    // Hidden before its first step, the panel has not started yet, so the restart stored
    // afterwards still counts: 12.5 - 3 = 9.5 shows as 12 and 9.
    fail.Owner().SetActive(false);
    t.world.Step(0.01f);
    t.saved.Set(keys::kRaceRestartCount, 1.0f);
    fail.Owner().SetActive(true);
    t.world.Step(0.01f);
    EXPECT_EQ(fail.levelText->text, Enemy(12, 9));
}

}  // namespace
