/*
 * Checks two key-driven effects on a staged scene: K starts a mud shower that fades while the
 * car's trails emit, and U switches the trails on once. The staging world builds the scene from
 * JSON, then feeds it key presses and frames of fixed length. The fade is one level shared by the
 * active particle systems: each in turn lowers it and takes the result as its emission rate. Rates
 * therefore depend on the order of the systems and the number of frames run. Press and Release
 * each use up a frame themselves, which the frame counts below include.
 */
#include "engine/InputState.h"
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "support/GameWorld.h"

#include "engine/components/ParticleSystem.h"
#include "engine/components/TrailRenderer.h"
#include "game/ads/AdFxController.h"
#include "game/ads/TrailVideoActivator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::KeyCode;
using engine::ParticleSystem;
using engine::TrailRenderer;
using nlohmann::json;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::FloatNear;

// The expected rates and the count of 109 frames hold for this step: at 0.02 s each system lowers
// the level by 0.26.
constexpr float kStep = 0.02f;

// Trails start without emitting, so one found emitting later was switched on during the test.
json TrailObject(const char* name, bool active = true) {
    return {{"name", name},
            {"active", active},
            {"components", {{{"type", "TrailRenderer"}, {"emitting", false}}}}};
}

json SystemObject(const char* name, bool active = true) {
    return {{"name", name}, {"active", active}, {"components", {{{"type", "ParticleSystem"}}}}};
}

// A car whose two trails are off, and a mud shower of three systems (one on
// the holder, two below it) with a switched-off one among them.
struct StagingWorld : testing_support::GameWorld {
    // Taken as JSON so that a test can point the controller at another object or pass null for no
    // holder.
    explicit StagingWorld(const json& holder = "Shower") {
        const json objects = json::array({
            {{"name", "Car"},
             {"components", {{{"type", "TrailVideoActivator"}}}},
             {"children",
              {TrailObject("Left"), TrailObject("Right"), TrailObject("Spare", false)}}},
            {{"name", "Shower"},
             {"components", {{{"type", "ParticleSystem"}}}},
             {"children", {SystemObject("Near"), SystemObject("Off", false), SystemObject("Far")}}},
            {{"name", "Empty"}},
            {{"name", "Fx"},
             {"components",
              {{{"type", "AdFxController"},
                {"trails", {"Car/Left", "Car/Right"}},
                {"mudShowerHolder", holder}}}}},
        });
        world.Scenes().AddScene({"Staging", {}, json{{"objects", objects}}});
        world.Scenes().LoadScene(0);
        // Runs a frame with no key down before the controller is looked up, so the tests begin
        // with a scene that has settled.
        world.Step(kStep);
        fx = world.Objects().FindObjectOfType<game::AdFxController>();
    }

    // One frame in which the key goes down, is held or is let go.
    void Press(KeyCode key) {
        world.Input().PressKey(key);
        world.Step(kStep);
    }
    void Release(KeyCode key) {
        world.Input().ReleaseKey(key);
        world.Step(kStep);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(kStep);
    }

    // Under a root by name; Objects().Find skips inactive objects.
    engine::SceneObject& At(const char* root, const char* child = nullptr) {
        // The root must be active and the child must exist, since neither lookup is checked before
        // use.
        engine::SceneObject* object = world.Objects().Find(root);
        return child ? object->Transform().Find(child)->Owner() : *object;
    }
    float Rate(const char* child = nullptr) {
        return At("Shower", child).GetComponent<ParticleSystem>()->emissionRate;
    }
    // The active systems in the order they take their level; the switched-off one is left out.
    std::vector<float> Shower() { return {Rate(), Rate("Near"), Rate("Far")}; }
    TrailRenderer& Trail(const char* child) {
        return *At("Car", child).GetComponent<TrailRenderer>();
    }
    std::vector<bool> Trails() { return {Trail("Left").emitting, Trail("Right").emitting}; }

    game::AdFxController* fx = nullptr;
};

TEST(AdFxControllerTest, KBurstsEveryActiveSystemAndEachTakesTheLevelCurrentAtItsTurn) {
    StagingWorld t;
    ASSERT_NE(t.fx, nullptr);
    EXPECT_TRUE(t.log->Lines().empty());
    EXPECT_EQ(t.fx->currentEmission, 0);
    EXPECT_THAT(t.Trails(), ElementsAre(false, false));

    t.Press(KeyCode::K);
    // The burst sets 85 and the fade begins in the same frame: 85 - 0.26 = 84.74 for the holder,
    // then 84.48 and 84.22. The level stays at the last value.
    EXPECT_THAT(t.Shower(), ElementsAre(FloatNear(84.74f, 1e-4f), FloatNear(84.48f, 1e-4f),
                                        FloatNear(84.22f, 1e-4f)));
    EXPECT_NEAR(t.fx->currentEmission, 84.22f, 1e-4f);
    // An inactive system takes no turn: it keeps its default rate and does not lower the level for
    // the others.
    EXPECT_FLOAT_EQ(t.Rate("Off"), ParticleSystem{}.emissionRate);
    EXPECT_THAT(t.Trails(), ElementsAre(true, true));

    // Held, the key bursts nothing more: the fade goes on.
    t.Frames(1);
    // Carries on from 84.22, so the holder gets 83.96. A second burst would have started again
    // from 84.74.
    EXPECT_THAT(t.Shower(), ElementsAre(FloatNear(83.96f, 1e-4f), FloatNear(83.70f, 1e-4f),
                                        FloatNear(83.44f, 1e-4f)));

    // Pressed again while fading, the shower starts over from 85.
    t.Release(KeyCode::K);
    t.Frames(50);
    t.Press(KeyCode::K);
    EXPECT_THAT(t.Shower(), ElementsAre(FloatNear(84.74f, 1e-4f), FloatNear(84.48f, 1e-4f),
                                        FloatNear(84.22f, 1e-4f)));
}

TEST(AdFxControllerTest, TheTrailsStopTheFrameAfterTheShowerHasFadedOut) {
    StagingWorld t;
    t.Press(KeyCode::K);
    // Starts at 1 because Press has already run the first frame of the fade.
    int frames = 1;
    // The upper bound makes a fade that does not end fail the count below instead of hanging the
    // test.
    while (t.fx->currentEmission > 0 && frames < 1000) {
        t.Frames(1);
        ++frames;
    }
    // 0.78 a frame from 85: the crossing frame leaves the last systems below 0.
    EXPECT_EQ(frames, 109);
    // After 108 frames the level is 85 - 84.24 = 0.76. The next three turns give 0.50, 0.24 and
    // -0.02, so the last system is the one that crosses zero.
    EXPECT_LT(t.fx->currentEmission, 0);
    EXPECT_LT(t.Rate("Far"), 0);
    EXPECT_THAT(t.Trails(), ElementsAre(true, true));

    // The trails were still on in the crossing frame; the end of the fade is noticed at the start
    // of the next.
    t.Frames(1);
    EXPECT_THAT(t.Trails(), ElementsAre(false, false));
    const std::vector<float> faded = t.Shower();
    t.Frames(10);
    // Once the fade is over the rates are left as they stand, including the one just below zero.
    EXPECT_EQ(t.Shower(), faded);

    // Trails switched on by other means stay on until the next burst has faded.
    t.Trail("Left").emitting = true;
    t.Frames(10);
    EXPECT_THAT(t.Trails(), ElementsAre(true, false));
    // The key has been down since the first burst, so it must be let go before it can count as
    // pressed again.
    t.Release(KeyCode::K);
    t.Press(KeyCode::K);
    EXPECT_THAT(t.Trails(), ElementsAre(true, true));
}

TEST(AdFxControllerTest, WithoutShowerSystemsKOnlySwitchesTheTrailsOnForGood) {
    // A holder with no system, one whose system is inactive, and no holder at all.
    for (const json& holder : {json("Empty"), json("Shower/Off"), json(nullptr)}) {
        SCOPED_TRACE(holder.dump());
        StagingWorld t(holder);
        t.Press(KeyCode::K);
        EXPECT_EQ(t.fx->currentEmission, 0);
        EXPECT_THAT(t.Shower(), Each(ParticleSystem{}.emissionRate));
        // Far more than the 109 frames a full fade takes. Without a system the level stays at 0,
        // so there is no fade whose end could switch the trails off.
        t.Frames(200);
        EXPECT_THAT(t.Trails(), ElementsAre(true, true));
    }
}

TEST(TrailVideoActivatorTest, HoldingUSwitchesTheActiveTrailsOnOnce) {
    StagingWorld t;
    auto* activator = t.world.Objects().FindObjectOfType<game::TrailVideoActivator>();
    t.Frames(5);
    EXPECT_FALSE(activator->isActivated);

    t.Press(KeyCode::U);
    EXPECT_TRUE(activator->isActivated);
    EXPECT_THAT(t.Trails(), ElementsAre(true, true));
    // The spare trail's object is inactive, so it is passed over.
    EXPECT_FALSE(t.Trail("Spare").emitting);

    // Once done, holding U again switches nothing.
    t.Trail("Left").emitting = t.Trail("Right").emitting = false;
    t.Frames(3);
    t.Release(KeyCode::U);
    t.Press(KeyCode::U);
    t.Frames(3);
    EXPECT_THAT(t.Trails(), ElementsAre(false, false));
}

}  // namespace
