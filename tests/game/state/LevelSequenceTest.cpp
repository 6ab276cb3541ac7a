#include "engine/Log.h"
#include "game/state/LevelSequence.h"
#include "game/state/ProgressKeys.h"
#include "platform/simulated/MemoryPreferenceStore.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::LevelRouting;
using platform::MemoryPreferenceStore;

LevelRouting Routing(int ablevelno, int levelCountB = 3) {
    return {game::kLevelCount, levelCountB, ablevelno, game::kLevelNos, game::kLevelNosB};
}

// The game's build: start-up, boot, level scenes up to build index 56, and the shop.
constexpr int kSceneCount = 58;
constexpr int kShop = 57;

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
    testing_support::TestWorld t;
    auto log = t.world.Log("game");
    for (int ab : {0, 1, 2}) {
        MemoryPreferenceStore prefs;
        LevelRouting routing = Routing(ab);
        std::vector<int> scenes{routing.RouteToStoredLevel(prefs)};
        for (int level = 0; level < 160; ++level) {
            routing.Advance(prefs, prefs.GetInt("cLevel"));
            scenes.push_back(routing.SceneOfCurrentLevel(prefs, kSceneCount, *log));
        }
        for (const Case& c : cases) {
            if (c.ablevelno != ab) continue;
            EXPECT_EQ(scenes[c.levelIndex], c.buildIndex)
                << "switch " << ab << " level " << c.levelIndex;
        }
    }
    EXPECT_TRUE(t.log->Lines().empty());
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
        {0, 3, 150, 33, 33, 33},     // a player past the opening resumes in the same scene
        {0, 3, 150, 56, 56, 56},     // the last level scene
        {0, 3, 150, kShop, 18, 18},  // the shop is no level: its exit would load it again
        {1, 3, 150, 52, 52, 52},     // a scene of table A is a level under table B too
        {0, 3, 10, 0, 12, 0},        // in the opening run nothing is written
        {1, 2, 0, 0, 44, 44},        // the shop's bound of 2: level 0 goes through table B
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

// A stored choice that names no level scene would fail the load; it is
// repaired from the table the way the boot router repairs a lost one.
TEST(LevelRoutingTest, CurrentSceneRepairsAChoiceOutsideTheLevelScenes) {
    struct Case {
        int rLevel, loads;
        bool repaired;
    };
    const Case cases[] = {
        {15, 15, false},                                  // a failure replays the stored scene
        {2, 2, false},                                    // the first level scene
        {56, 56, false},                                  // the last one
        {kShop, 15, true},                                // in the build, but no level
        {0, 15, true},                                    // the start-up scene
        {1, 15, true},                                    // the boot scene
        {-3, 15, true},         {kSceneCount, 15, true},  // one past the build list
        {2000000000, 15, true},
    };
    for (const Case& c : cases) {
        testing_support::TestWorld t;
        MemoryPreferenceStore prefs({{"cLevel", 70}, {"rLevel", c.rLevel}}, {});
        EXPECT_EQ(Routing(0).SceneOfCurrentLevel(prefs, kSceneCount, *t.world.Log("game")), c.loads)
            << c.rLevel;
        EXPECT_EQ(prefs.GetInt("rLevel"), c.loads) << c.rLevel;
        EXPECT_EQ(t.log->Contains("rLevel " + std::to_string(c.rLevel) +
                                  " is no level scene of the build; level index 70 plays 15"),
                  c.repaired)
            << c.rLevel;
    }
}

}  // namespace
