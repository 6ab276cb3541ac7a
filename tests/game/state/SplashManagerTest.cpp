/*
 * Boots a small world whose scene 1 holds a SplashManager and checks which scene it moves on to.
 * BootedWorld prepares scenes, preferences and the remote switch, then loads scene 1 and takes one
 * step; the tests run the clock further and read the active build index.
 */
#include "engine/SceneManager.h"
#include "support/GameWorld.h"
#include "support/RemoteDocument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// A build of 57 empty scenes with the router in the boot scene, booted with a
// remote level switch and stored progress.
struct BootedWorld : testing_support::GameWorld {
    BootedWorld(const std::string& ab, int cLevel, int rLevel) {
        // Build indexes run from 0 to 56, so a stored rLevel of 57 is the first one past the list.
        for (int i = 0; i < 57; ++i) {
            nlohmann::json objects = nlohmann::json::array();
            if (i == 1)
                objects.push_back(
                    {{"name", "Splash"}, {"components", {{{"type", "SplashManager"}}}}});
            world.Scenes().AddScene(
                {"scene" + std::to_string(i), {}, nlohmann::json{{"objects", objects}}});
        }
        // Preferences and remote values go in before LoadScene, because the switch is read when
        // the component is created.
        prefs->SetInt("cLevel", cLevel);
        prefs->SetInt("rLevel", rLevel);
        testing_support::SetRemote(world, {{"ablevelv1.7bc", ab}});
        world.Scenes().LoadScene(1);
        world.Step(0.1f);
    }
};

TEST(SplashManagerTest, StartsThePushServiceThenRoutesHalfASecondLater) {
    BootedWorld t("0", 0, 0);
    EXPECT_THAT(t.host.push->initializedWith, ElementsAre("5d0f7c2e-8a41-4b7e-9c3a-2f6e1b9d4a70"));
    // The constructor has already stepped 0.1 s. After 0.4 s more the splash scene must still be
    // active; the next 0.2 s must bring the change.
    t.Run(0.4, 0.1f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 1);
    t.Run(0.2, 0.1f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 2);
}

TEST(SplashManagerTest, RoutesByTheSwitchItReadWhenCreated) {
    struct Case {
        std::string ab;
        int cLevel, rLevel, loads;
    };
    // With switch "0" and level 150, a stored 33 is loaded as it is, while 0, 57 and 999 all end
    // at 18.
    for (const Case& c :
         {Case{"0", 150, 0, 18}, Case{"0", 150, 33, 33}, Case{"1", 5, 0, 8}, Case{"1", 0, 0, 2},
          Case{"2", 60, 0, 29}, Case{"2", 3, 0, 5}, Case{"x", 51, 0, 45},
          // a choice past the build list is repaired like a lost one
          Case{"0", 150, 57, 18}, Case{"0", 150, 999, 18}}) {
        BootedWorld t(c.ab, c.cLevel, c.rLevel);
        t.Run(0.6, 0.1f);
        EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), c.loads)
            << "switch " << c.ab << " level " << c.cLevel;
    }
}

}  // namespace
