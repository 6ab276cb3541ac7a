/*
 * Runs the race results screen and checks what a player would see: the label on each rung, how
 * many green bars and ticks show, which racers have popped up and where the ladder slides. Each
 * test first writes the level and the win count, and in some cases a remote schedule, then calls
 * Build to lay out a hidden screen and Show to switch it on for one frame. Labels, bars and ticks
 * are read right after that frame, while pop-ups and the slide need more simulated time.
 */
#include "game/race/RaceUIHandler.h"

#include "engine/ui/Text.h"
#include "game/state/ProgressKeys.h"
#include "support/GameWorld.h"
#include "support/RemoteDocument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace keys = game::keys;
using ::testing::ElementsAre;

// A results screen of ten rungs as a race scene lays it out: hidden green
// bars and ticks, racers whose third child pops up, label holders with a
// text each, and the ladder they all slide with.
struct ResultsScreen {
    game::RaceUIHandler& Build() {
        auto& screen = t.world.CreateObject("RaceWin");
        auto& bar = t.world.CreateObject("Bar", &screen);
        bar.Transform().SetPosition({100, 0, 0});
        // Hidden before the handler is added, so the holder, racer and label lists filled in below
        // are complete when Show runs the first frame.
        screen.SetActive(false);
        auto& results = screen.AddComponent<game::RaceUIHandler>();
        results.barHolder = &bar;
        for (int k = 0; k < 10; ++k) {
            const std::string n = std::to_string(k);
            auto hidden = [&](const std::string& name) -> engine::SceneObject& {
                auto& object = t.world.CreateObject(name + n, &bar);
                object.SetActive(false);
                return object;
            };
            results.greenbars.push_back(&hidden("Green"));
            results.ticks.push_back(&hidden("Tick"));
            auto& racer = t.world.CreateObject("Racer" + n, &bar);
            // Child order matters here: index 2 is the one part that starts hidden, and Popped
            // looks it up by that index.
            for (int child = 0; child < 3; ++child)
                t.world.CreateObject("Part" + std::to_string(child), &racer).SetActive(child != 2);
            results.racers.push_back(&racer);
            auto& holder = t.world.CreateObject("Label" + n, &bar);
            // The question mark stands for a label the handler never wrote, which the cases with
            // unknown or too few schedule entries rely on.
            t.world.CreateObject("Text", &holder).AddComponent<engine::Text>().text = "?";
            results.textHolders.push_back(&holder);
        }
        return results;
    }
    // Shows the screen as the race's end does, and runs its first frame.
    void Show(game::RaceUIHandler& results) {
        results.Owner().SetActive(true);
        t.world.Step(0.01f);
    }
    static std::vector<std::string> Labels(const game::RaceUIHandler& results) {
        std::vector<std::string> out;
        for (const auto& holder : results.textHolders)
            out.push_back(holder->GetComponentInChildren<engine::Text>()->text);
        return out;
    }
    static int Shown(const std::vector<engine::Ref<engine::SceneObject>>& objects) {
        int shown = 0;
        // Counts each object's own active flag, so a bar or tick counts as shown only if it was
        // switched on itself.
        for (const auto& object : objects) shown += object->ActiveSelf() ? 1 : 0;
        return shown;
    }
    static int Popped(const game::RaceUIHandler& results) {
        int popped = 0;
        for (const auto& racer : results.racers)
            popped += racer->Transform().Children()[2]->Owner().ActiveSelf() ? 1 : 0;
        return popped;
    }
    void SetRemote(const std::string& raceRewards) {
        testing_support::SetRemote(t.world, {{"raceRewards", raceRewards}});
    }

    testing_support::GameWorld t;
};

TEST(RaceResultsTest, TheLadderOfTheLevelsHundredWithItsWonRungsDone) {
    ResultsScreen s;
    auto& t = s.t;
    // Level 40 uses the first ladder. Its first three rungs would read "+3 Lvl", "1300$" and "+3
    // Lvl", but three wins turn them into "DONE" and leave the other seven prizes in place.
    t.prefs->SetInt(keys::kCLevel, 40);
    t.saved.Set(keys::kRaceWinCount, 3.0f);
    auto& results = s.Build();
    s.Show(results);
    EXPECT_THAT(ResultsScreen::Labels(results),
                ElementsAre("DONE", "DONE", "DONE", "3500$", "+3 Lvl", "5000$", "NEW \n PACK !",
                            "10000$", "+3 Lvl", "25000$"));
    EXPECT_EQ(ResultsScreen::Shown(results.greenbars), 3);
    EXPECT_EQ(ResultsScreen::Shown(results.ticks), 3);
    // The bar starts at x = 100 and three wins move its target 675 to the left, to -575. Only the
    // target is checked here, as the slide itself takes time.
    EXPECT_FLOAT_EQ(results.barTarget.x, 100 - 675);
}

TEST(RaceResultsTest, TheRacersPopUpOneByOneAndTheLadderSlides) {
    ResultsScreen s;
    auto& t = s.t;
    t.saved.Set(keys::kRaceWinCount, 3.0f);
    auto& results = s.Build();
    s.Show(results);
    // With the 0.01 s frame from Show, the checks fall at about 0.39, 0.44 and 0.84 s: no racer
    // yet, then one, then all three.
    t.Run(0.38, 0.01f);
    EXPECT_EQ(ResultsScreen::Popped(results), 0);
    t.Run(0.05, 0.01f);
    EXPECT_EQ(ResultsScreen::Popped(results), 1);
    t.Run(0.4, 0.01f);
    EXPECT_EQ(ResultsScreen::Popped(results), 3);
    // By about 2.14 s the slide has ended, so the bar itself, not just its target, must stand at
    // -575.
    t.Run(1.3, 0.01f);
    EXPECT_FLOAT_EQ(results.barHolder->Transform().Position().x, 100 - 675);
}

TEST(RaceResultsTest, WhichLadderAndHowManyRungsAreWon) {
    struct Case {
        const char* name;
        int cLevel;
        float wins;
        // Null leaves the remote value unset, while an empty string sets it to an empty text; both
        // must end in the built-in schedule.
        const char* remote;
        std::vector<std::string> labels;
        int won;
    };
    // A schedule is a list of entries split by '*', ten to a ladder. Level index 250 reads entries
    // 20 to 29 of the remote text, nine L7 and one X9, so nine labels become "+7 Lvl" and the last
    // stays "?". Wins lose their fraction, 2.9 counting as 2, and wrap after a full ladder: 10
    // still marks ten rungs, 12 marks two.
    const std::vector<Case> cases = {
        {"the second ladder from level index 100",
         100,
         0,
         nullptr,
         {"+3 Lvl", "10000$", "+3 Lvl", "13000$", "+3 Lvl", "16000$", "+3 Lvl", "20000$", "+3 Lvl",
          "30000$"},
         0},
        {"a part of a win is not one",
         0,
         2.9f,
         nullptr,
         {"DONE", "DONE", "+3 Lvl", "3500$", "+3 Lvl", "5000$", "NEW \n PACK !", "10000$", "+3 Lvl",
          "25000$"},
         2},
        {"a remote schedule's third ladder",
         250,
         0,
         "M1*M1*M1*M1*M1*M1*M1*M1*M1*M1*M2*M2*M2*M2*M2*M2*M2*M2*M2*M2*L7*L7*L7*L7*L7*L7*L7*L7*L7*"
         "X9",
         {"+7 Lvl", "+7 Lvl", "+7 Lvl", "+7 Lvl", "+7 Lvl", "+7 Lvl", "+7 Lvl", "+7 Lvl", "+7 Lvl",
          "?"},
         0},
        {"an empty remote text keeps the built-in one",
         0,
         0,
         "",
         {"+3 Lvl", "1300$", "+3 Lvl", "3500$", "+3 Lvl", "5000$", "NEW \n PACK !", "10000$",
          "+3 Lvl", "25000$"},
         0},
        {"ten wins mark the whole ladder", 0, 10, nullptr, std::vector<std::string>(10, "DONE"),
         10},
        {"past ten wins the ladder starts again",
         0,
         12,
         nullptr,
         {"DONE", "DONE", "+3 Lvl", "3500$", "+3 Lvl", "5000$", "NEW \n PACK !", "10000$", "+3 Lvl",
          "25000$"},
         2},
        {"a schedule shorter than a ladder changes no label",
         0,
         1,
         "L1*M2",
         {"DONE", "?", "?", "?", "?", "?", "?", "?", "?", "?"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps saved wins, remote text and labels from leaking into the
        // next.
        ResultsScreen s;
        s.t.prefs->SetInt(keys::kCLevel, c.cLevel);
        s.t.saved.Set(keys::kRaceWinCount, c.wins);
        if (c.remote) s.SetRemote(c.remote);
        auto& results = s.Build();
        s.Show(results);
        EXPECT_EQ(ResultsScreen::Labels(results), c.labels);
        EXPECT_EQ(ResultsScreen::Shown(results.greenbars), c.won);
        // Three seconds are enough for even the ten-win case to pop up every racer it should.
        s.t.Run(3, 0.05f);
        EXPECT_EQ(ResultsScreen::Popped(results), c.won);
    }
}

}  // namespace
