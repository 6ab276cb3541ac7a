/*
 * Bursts gears out of an exploder and checks their flight, the cap on living gears and the case
 * without a template. The first frame makes a burst by itself; later ones come from calling
 * ExplodeGears or sending its name as a message. Burst sets up the world and keeps a second
 * generator with the same seed, from which Next predicts each gear's flight in the order the gears
 * were made.
 */
#include "engine/ComponentRegistry.h"
#include "engine/ObjectStore.h"
#include "engine/RandomGenerator.h"
#include "game/scenery/GearExploder.h"

#include "engine/components/Renderer.h"
#include "engine/tween/Easing.h"
#include "game/scenery/SceneryComponents.h"
#include "support/ExpectNear.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

using engine::SceneObject;
using engine::Vector3;
using testing_support::ExpectNear;

// One gear's random values: the landing offset on the ground, the flight time and the jump height.
struct GearDraw {
    float dx, dz, duration, height;
};

// An exploder at (2, 1, 3), turned and scaled so that nothing of its own turn
// reaches the gears, with a hidden gear template.
struct Burst {
    explicit Burst(std::uint32_t seed = 5)
        : t(engine::EngineOptions{.seed = seed}), expected(seed) {
        RegisterSceneryComponents(t.world.Registry());
        gear.AddComponent<engine::Renderer>();
        gear.SetActive(false);
        SceneObject& place = t.world.CreateObject("Exploder");
        place.Transform().SetPosition({2, 1, 3});
        place.Transform().SetEulerAngles({0, 45, 0});
        exploder = &place.AddComponent<GearExploder>();
        exploder->gearPrefab = &gear;
    }
    // Finds gears by the name a copy gets, which leaves out the template. Gears already marked for
    // destruction are skipped, so the count is right before the next frame removes them.
    std::vector<SceneObject*> Gears() {
        std::vector<SceneObject*> out;
        for (const auto& object : t.world.Objects().All())
            if (object->name == "Gear(Clone)" && !object->IsDestroyPending())
                out.push_back(object.get());
        return out;
    }
    // Each value is drawn in its own statement because the order decides which number it gets.
    GearDraw Next() {
        GearDraw d{};
        d.dx = expected.Range(-1.25f, 1.25f);
        d.dz = expected.Range(-1.25f, 1.25f);
        d.duration = expected.Range(0.5f, 0.9f);
        d.height = expected.Range(0.7f, 1.5f);
        return d;
    }

    testing_support::TestWorld t;
    engine::RandomGenerator expected;
    SceneObject& gear = t.world.CreateObject("Gear");
    GearExploder* exploder = nullptr;
};

TEST(GearExploderTest, ABurstBeforeTheFirstFrameJumpsEachGearToItsDrawnSpot) {
    Burst burst;
    burst.t.world.Step(0.1f);  // Start: the burst; its tweens count from the next frame
    const auto gears = burst.Gears();
    ASSERT_EQ(gears.size(), 10u);
    std::vector<GearDraw> draws;
    for (SceneObject* gear : gears) {
        EXPECT_TRUE(gear->ActiveSelf());
        EXPECT_EQ(gear->Transform().Parent(), nullptr);
        // The exploder is turned 45 degrees, so an identity rotation shows that the gears take
        // only its position.
        EXPECT_EQ(gear->Transform().Rotation(), engine::Quaternion::Identity());
        ExpectNear(gear->Transform().Position(), {2, 1, 3});
        // Draws are collected gear by gear, all four values of one before the next.
        draws.push_back(burst.Next());
    }

    // Out-circular over each gear's own time: high in the air and swollen early on.
    burst.t.world.Step(0.1f);
    for (std::size_t i = 0; i < gears.size(); ++i) {
        const GearDraw& d = draws[i];
        const float s = engine::Easing::OutCircular().Apply(0.1f / d.duration);
        // The flight starts and ends at the exploder's height of 1, and the jump adds up to
        // d.height halfway through the eased progress.
        EXPECT_NEAR(gears[i]->Transform().Position().y, 1 + 4 * d.height * s * (1 - s), 1e-4f);
        EXPECT_GT(gears[i]->Transform().LocalScale().x, 1.3f);
    }

    // 1.1 s after the burst even the longest flight of 0.9 s is over, so the gears lie at their
    // drawn spots, back at normal size.
    burst.t.Run(1.0, 0.1f);
    for (std::size_t i = 0; i < gears.size(); ++i) {
        const GearDraw& d = draws[i];
        SCOPED_TRACE(i);
        ExpectNear(gears[i]->Transform().Position(), {2 + d.dx, 1, 3 + d.dz});
        EXPECT_LE(std::abs(d.dx), 1.25f);
        EXPECT_LE(std::abs(d.dz), 1.25f);
        EXPECT_EQ(gears[i]->Transform().LocalScale(), Vector3::One());
    }
}

TEST(GearExploderTest, BurstsMakeOnlyTheGearsThatFitUnderTheCapAndSaySoOnce) {
    Burst burst;
    // With a cap of 15 the first burst makes ten gears, the second only five and the third none.
    // Two bursts fall short, yet the log has one line.
    burst.exploder->maxAlive = 15;
    burst.t.world.Step(0.1f);
    burst.exploder->ExplodeGears();
    EXPECT_EQ(burst.Gears().size(), 15u);
    burst.exploder->ExplodeGears();
    EXPECT_EQ(burst.Gears().size(), 15u);
    EXPECT_EQ(burst.t.log->Count("bursts make fewer"), 1);

    for (int i = 0; i < 3; ++i) burst.t.world.Destroy(*burst.Gears()[i]);
    // The step clears the three destroyed gears, leaving 12, so the next burst of ten has room for
    // just three.
    burst.t.world.Step(0.1f);
    burst.exploder->Owner().SendMessage("ExplodeGears");  // by name, as the graphs call it
    EXPECT_EQ(burst.Gears().size(), 15u);
}

TEST(GearExploderTest, WithoutAGearTemplateNothingBurstsAndItIsSaidOnce) {
    Burst burst;
    burst.exploder->gearPrefab = nullptr;
    burst.t.world.Step(0.1f);
    // Both the burst of the first frame and this call find no template, but only one message is
    // logged.
    burst.exploder->ExplodeGears();
    EXPECT_TRUE(burst.Gears().empty());
    EXPECT_EQ(burst.t.log->Count("no gear template"), 1);
}

}  // namespace
}  // namespace game
