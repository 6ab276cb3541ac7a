#include "game/state/LevelSequence.h"
#include "game/state/ProgressKeys.h"
#include "platform/simulated/MemoryPreferenceStore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::LevelRouting;
using platform::MemoryPreferenceStore;

LevelRouting Routing(int ablevelno, int levelCountB = 3) {
    return {game::kLevelCount, levelCountB, ablevelno, game::kLevelNos, game::kLevelNosB};
}

TEST(LevelRoutingTest, SwitchChoosesOpeningBoundAndTable) {
    EXPECT_EQ(Routing(0).OpeningBound(), 52);
    EXPECT_EQ(Routing(1).OpeningBound(), 3);
    EXPECT_EQ(Routing(2).OpeningBound(), 52);  // table B, bound of table A
    EXPECT_EQ(&Routing(0).Table(), &game::kLevelNos);
    EXPECT_EQ(&Routing(1).Table(), &game::kLevelNosB);
    EXPECT_EQ(&Routing(2).Table(), &game::kLevelNosB);
    EXPECT_EQ(&Routing(-1).Table(), &game::kLevelNosB);
}

// Boot, then one completed level after another: the scene each level plays.
TEST(LevelRoutingTest, WholeRunOrder) {
    struct Case {
        int ablevelno;
        int levelIndex;
        int buildIndex;
    };
    const Case cases[] = {
        {0, 0, 2},   {0, 1, 3},    {0, 49, 51},  {0, 50, 18},  {0, 51, 45},
        {0, 99, 23}, {0, 100, 44}, {0, 101, 21}, {0, 150, 18}, {1, 0, 2},
        {1, 1, 3},   {1, 2, 4},    {1, 3, 5},    {1, 99, 23},  {1, 100, 44},
        {2, 49, 51}, {2, 50, 18},  {2, 58, 45},  {2, 100, 44}, {2, 101, 3},
    };
    for (int ab : {0, 1, 2}) {
        MemoryPreferenceStore prefs;
        LevelRouting routing = Routing(ab);
        std::vector<int> scenes{routing.RouteToStoredLevel(prefs)};
        for (int level = 0; level < 160; ++level) {
            routing.Advance(prefs, prefs.GetInt("cLevel"));
            scenes.push_back(routing.SceneOfCurrentLevel(prefs));
        }
        for (const Case& c : cases) {
            if (c.ablevelno != ab) continue;
            EXPECT_EQ(scenes[c.levelIndex], c.buildIndex)
                << "switch " << ab << " level " << c.levelIndex;
        }
    }
}

TEST(LevelRoutingTest, AdvanceWritesTheTableEntryBeforeTheLevel) {
    MemoryPreferenceStore prefs({{"cLevel", 49}}, {});
    Routing(0).Advance(prefs, 49);
    EXPECT_EQ(prefs.GetInt("rLevel"), 18);
    EXPECT_EQ(prefs.GetInt("cLevel"), 50);
    MemoryPreferenceStore early({{"cLevel", 3}}, {});
    Routing(0).Advance(early, 3);
    EXPECT_FALSE(early.HasKey("rLevel"));
    EXPECT_EQ(early.GetInt("cLevel"), 4);
    MemoryPreferenceStore first;
    Routing(1).Advance(first, 0);
    EXPECT_EQ(first.GetInt("rLevel"), 3);
    EXPECT_EQ(first.GetInt("cLevel"), 1);
}

TEST(LevelRoutingTest, BootRepairsALostChoiceAndKeepsAStoredOne) {
    struct Case {
        int ablevelno, levelCountB, cLevel, rLevel, loads, storedAfter;
    };
    const Case cases[] = {
        {0, 3, 150, 0, 18, 18},  // repaired from table A entry 50
        {0, 3, 150, 1, 18, 18},
        {0, 3, 150, 33, 33, 33},  // a player past the opening resumes in the same scene
        {0, 3, 10, 0, 12, 0},     // in the opening run nothing is written
        {1, 2, 0, 0, 44, 44},     // the shop's bound of 2: level 0 goes through table B
        {1, 3, 0, 0, 2, 0},
        {2, 3, 60, 0, 29, 29},
    };
    for (const Case& c : cases) {
        MemoryPreferenceStore prefs({{"cLevel", c.cLevel}, {"rLevel", c.rLevel}}, {});
        EXPECT_EQ(Routing(c.ablevelno, c.levelCountB).RouteToStoredLevel(prefs), c.loads)
            << c.cLevel;
        EXPECT_EQ(prefs.GetInt("rLevel"), c.storedAfter) << c.cLevel;
    }
}

TEST(LevelRoutingTest, CurrentSceneAfterAFailureIsTheStoredChoice) {
    MemoryPreferenceStore prefs({{"cLevel", 70}, {"rLevel", 15}}, {});
    EXPECT_EQ(Routing(0).SceneOfCurrentLevel(prefs), 15);
    MemoryPreferenceStore lost({{"cLevel", 70}}, {});
    EXPECT_EQ(Routing(0).SceneOfCurrentLevel(lost),
              0);  // the start-up scene, which repairs it on the way
}

TEST(LevelRoutingTest, ACorruptNegativeLevelStaysInsideTheTable) {
    MemoryPreferenceStore prefs({{"cLevel", -250}}, {});
    LevelRouting routing = Routing(2);
    EXPECT_EQ(routing.RouteToStoredLevel(prefs), -248);
    routing.Advance(prefs, -250);
    EXPECT_EQ(prefs.GetInt("cLevel"), -249);
}

}  // namespace
