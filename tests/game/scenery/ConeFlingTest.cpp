/*
 * Flings a cone and checks its facing, its jump and its resting pose against a second random
 * generator with the same seed. FlingMaker turns the cone at once and hands the motion to tweens,
 * so the tests step the world and compare partway and at the end. Because both generators must
 * stay in step, the tests also notice a draw that is added, dropped or moved.
 */
#include "engine/RandomGenerator.h"
#include "engine/tween/TweenRunner.h"
#include "game/scenery/ConeFling.h"

#include "engine/tween/Easing.h"
#include "support/ExpectNear.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>

namespace game {
namespace {

using engine::SceneObject;
using engine::Vector3;
using testing_support::ExpectNear;

// A cone on a road piece that is moved and turned, so its parent's space is
// not the world's.
struct Cones {
    Cones() : t(engine::EngineOptions{.seed = 17}), expected(17) {
        road.Transform().SetPosition({0, 0, 50});
        road.Transform().SetEulerAngles({0, 90, 0});
        cone.Transform().SetLocalPosition({1, 0.3f, 2});
    }
    testing_support::TestWorld t;
    engine::RandomGenerator expected;
    // The objects below are made through t, so t has to stay declared above them.
    SceneObject& graphs = t.world.CreateObject("Graphs");
    ConeFling& fling = graphs.AddComponent<ConeFling>();
    SceneObject& road = t.world.CreateObject("Road");
    SceneObject& cone = t.world.CreateObject("Cone", &road);
};

TEST(ConeFlingTest, TheConeFacesItsHeadingThenTumblesAndJumpsByTheDrawsInOrder) {
    Cones c;
    c.fling.FlingMaker(&c.cone, Vector3{3, 0, 3});
    engine::Transform& cone = c.cone.Transform();
    ExpectNear(cone.Forward(), Vector3{1, 0, 1}.Normalized());

    // These draws must keep this order, since each takes the next number of the shared sequence.
    const float duration = c.expected.Range(0.6f, 1.2f);
    const float pitch = c.expected.Range(0.0f, 120.0f);
    const float roll = c.expected.Range(-40.0f, 40.0f);
    const float x = c.expected.Range(-2.0f, 2.0f);
    const float z = c.expected.Range(0.0f, 2.0f);
    const float height = c.expected.Range(1.0f, 2.0f);

    c.t.world.Step(0.2f);
    // The jump is a parabola over the eased progress s: it is 0 at s = 0 and s = 1 and reaches the
    // full height at s = 0.5.
    const float s = engine::Easing().Apply(0.2f / duration);
    EXPECT_NEAR(cone.LocalPosition().y, 0.3f + 4 * height * s * (1 - s), 1e-4f);

    // 1.4 s have now passed, more than the longest possible fling of 1.2 s.
    c.t.Run(1.2, 0.1f);
    ExpectNear(cone.LocalPosition(), {x, 0.3f, z});
    // The position is compared in the road's space but the turn in the world's, so the road's 90
    // degrees must not show up in it.
    const engine::Quaternion end = engine::Quaternion::Euler({pitch, 0, roll});
    ExpectNear(cone.Forward(), end * Vector3::Forward());
    ExpectNear(cone.Up(), end * Vector3::Up());
}

TEST(ConeFlingTest, ItsRangesAreTheScenes) {
    Cones c;
    c.fling.radius = 0.5f;
    c.fling.jumpMin = c.fling.jumpMax = 3;
    c.fling.timeMin = c.fling.timeMax = 0.4f;
    for (int i = 0; i < 20; ++i) {
        // Put back at the origin before each fling, so the landing spot can be read directly as
        // the offset: x within the radius to either side, z from 0 up to it.
        c.cone.Transform().SetLocalPosition({0, 0, 0});
        c.fling.FlingMaker(&c.cone, Vector3{0, 0, 1});
        c.t.Run(0.6, 0.1f);
        EXPECT_LE(std::abs(c.cone.Transform().LocalPosition().x), 0.5f);
        EXPECT_GE(c.cone.Transform().LocalPosition().z, 0);
        EXPECT_LE(c.cone.Transform().LocalPosition().z, 0.5f);
    }
}

TEST(ConeFlingTest, AFlingWithoutAConeOrAHeadingDoesNothingAndIsSaidOnce) {
    Cones c;
    c.fling.FlingMaker(nullptr, Vector3{0, 0, 1});
    c.fling.FlingMaker(&c.cone, std::nullopt);
    c.fling.FlingMaker(&c.cone, Vector3{0, 0, 0});
    c.t.Run(2, 0.1f);
    ExpectNear(c.cone.Transform().LocalPosition(), {1, 0.3f, 2});
    EXPECT_EQ(c.cone.Transform().LocalRotation(), engine::Quaternion::Identity());
    EXPECT_EQ(c.t.world.Tweens().Count(), 0u);
    // Equal next numbers show that the refused calls drew nothing.
    EXPECT_EQ(c.t.world.Random().Range(0, 1000000), c.expected.Range(0, 1000000));
    EXPECT_EQ(c.t.log->Count("ConeFling"), 1);
}

}  // namespace
}  // namespace game
