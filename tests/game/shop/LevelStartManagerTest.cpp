/*
 * Runs the banner manager in a one-scene level and checks the banner's text, alpha and scale after
 * simulated time. A test builds a BannerLevel, writes the saved ActivePack if it matters, and
 * calls Load, which loads the scene and takes its first frame, so saved values must be in place
 * before that. The timers count only after StartLevel, which needs a loaded UiHandler instance to
 * set its flag on.
 */
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "support/GameWorld.h"

#include "engine/ui/Text.h"
#include "game/level/UiHandler.h"
#include "game/shop/LevelStartManager.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

constexpr float kDt = 1.0f / 60.0f;

// A level scene with the controller, the banner text (scaled 2 by the scene,
// as its own animation leaves it) and the banner manager.
struct BannerLevel : testing_support::GameWorld {
    // The name is JSON rather than a string so that a test can pass nullptr and leave the manager
    // without its text while the banner object stays in the scene.
    explicit BannerLevel(bool withController = true, json packName = "Banner") {
        json objects = json::array();
        if (withController)
            objects.push_back({{"name", "Level"}, {"components", {{{"type", "UiHandler"}}}}});
        objects.push_back(
            {{"name", "Banner"},
             {"scale", {2, 2, 2}},
             {"components",
              {{{"type", "Text"}, {"text", "scene text"}, {"color", {0.2, 0.4, 0.6}}}}}});
        objects.push_back(
            {{"name", "Start"},
             {"components", {{{"type", "LevelStartManager"}, {"packName", packName}}}}});
        world.Scenes().AddScene({"level", {}, json{{"objects", objects}}});
    }

    void Load() {
        world.Scenes().LoadScene(0);
        world.Step(kDt);
    }
    void StartLevel() { game::UiHandler::Instance()->isGameStarted = true; }
    engine::Text& Banner() { return *world.Objects().FindObjectOfType<engine::Text>(); }
    game::LevelStartManager& Manager() {
        return *world.Objects().FindObjectOfType<game::LevelStartManager>();
    }
};

TEST(LevelStartManagerTest, NamesTheActivePack) {
    for (auto [pack, name] : {std::pair{0, "ORIGINAL"}, {5, "MUSCLE"}, {8, "VIPER"}}) {
        BannerLevel t;
        t.saved.Set("ActivePack", pack);
        t.Load();
        EXPECT_EQ(t.Banner().text,
                  std::string("<color=#FFE65B><size=100%>") + name + "<size=80%></color> Pack");
        EXPECT_EQ(t.Manager().packNo, pack);
    }
}

TEST(LevelStartManagerTest, StaysFullThenFadesOverOneSecondOnceTheLevelStarts) {
    BannerLevel t;
    t.Load();
    t.StartLevel();
    // The delay is 0.4 s, so at its end the alpha is still exactly 1, while the scale has already
    // gone from the scene's 2 to 1.
    t.Run(0.4, kDt);
    EXPECT_EQ(t.Banner().color.a, 1.0f);
    EXPECT_EQ(t.Banner().Transform().LocalScale(), engine::Vector3::One());

    t.Run(0.5, kDt);
    // 0.9 s after the start, 0.5 s of the one-second fade is gone. The tolerance of one and a half
    // frames allows for the frame in which the delay runs out.
    EXPECT_NEAR(t.Banner().color.a, 0.5f, 1.5f * kDt);

    // The extra frame carries the fade past its end. A frame lowers the alpha by kDt and the last
    // one is not clamped, so the result may lie below zero, but by less than kDt.
    t.Run(0.5 + kDt, kDt);
    const engine::Color faded = t.Banner().color;
    EXPECT_LE(faded.a, 0.0f);
    EXPECT_GT(faded.a, -kDt);
    EXPECT_EQ(faded.r, 0.2f);
    EXPECT_EQ(faded.g, 0.4f);
    EXPECT_EQ(faded.b, 0.6f);

    // Both timers have run out: nothing changes any more but the scale.
    t.Banner().Transform().SetLocalScale({3, 3, 3});
    t.Run(1.0, kDt);
    EXPECT_EQ(t.Banner().color.a, faded.a);
    EXPECT_EQ(t.Banner().Transform().LocalScale(), engine::Vector3::One());
}

TEST(LevelStartManagerTest, WaitsForTheLevelToStart) {
    for (bool withController : {true, false}) {
        BannerLevel t(withController);
        t.Load();
        // Two seconds exceed delay and fade together (1.4 s), so unchanged timers show that
        // neither counts down before the start, with or without a controller.
        t.Run(2.0, kDt);
        EXPECT_EQ(t.Banner().color.a, 1.0f) << withController;
        EXPECT_EQ(t.Banner().Transform().LocalScale(), (engine::Vector3{2, 2, 2}));
        EXPECT_EQ(t.Manager().delayTime, 0.4f);
        EXPECT_EQ(t.Manager().disappearTime, 1.0f);
    }
}

TEST(LevelStartManagerTest, APackWithoutANameLeavesTheSceneText) {
    struct Case {
        platform::SavedValue activePack;
        const char* logged;
    };
    // Whole numbers without a name and values of another type take different log messages, but
    // both leave the text alone. The count of 1 after half a second of frames shows that the
    // message is not repeated each frame.
    for (const Case& c :
         {Case{9, "pack 9 has no banner name"}, Case{-1, "pack -1 has no banner name"},
          Case{2.5f, "not an integer"}, Case{true, "not an integer"}}) {
        BannerLevel t;
        t.saved.Set("ActivePack", c.activePack);
        t.Load();
        t.StartLevel();
        t.Run(0.5, kDt);
        EXPECT_EQ(t.Banner().text, "scene text") << c.logged;
        EXPECT_EQ(t.log->Count(c.logged), 1) << c.logged;
    }
}

TEST(LevelStartManagerTest, WithoutABannerTextItWarnsOnce) {
    BannerLevel t(true, nullptr);
    t.Load();
    t.StartLevel();
    t.Run(2.0, kDt);
    EXPECT_EQ(t.log->Count("LevelStartManager on \"Start\" has no packName"), 1);
    EXPECT_EQ(t.Banner().text, "scene text");
    EXPECT_EQ(t.Banner().color.a, 1.0f);
}

}  // namespace
