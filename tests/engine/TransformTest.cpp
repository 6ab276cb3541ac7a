/*
 * Checks placement in a parent and child pair: local position, rotation and scale against the
 * world values read back from them. Tests write local fields or call world setters, then compare
 * through ExpectNear, so small rounding passes. The last two tests change the hierarchy or its
 * active state and read back placement, links and activity.
 */
#include "support/ExpectNear.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using engine::Quaternion;
using engine::Vector3;
using testing_support::ExpectNear;

// The child's initializer uses the parent, and both use the world, so the three members must stay
// in this order.
struct TransformTest : ::testing::Test {
    testing_support::TestWorld t;
    engine::Transform& parent = t.world.CreateObject("parent").Transform();
    engine::Transform& child = t.world.CreateObject("child", &parent.Owner()).Transform();
};

TEST_F(TransformTest, WorldPositionFollowsParentPositionRotationAndScale) {
    parent.localPosition = {10, 0, 0};
    parent.localRotation = Quaternion::Euler({0, 90, 0});
    parent.localScale = {2, 2, 2};
    child.localPosition = {0, 0, 1};
    // The quarter turn about y carries local +z to world +x, and the scale doubles it: 10 + 2 * 1
    // = 12.
    ExpectNear(child.Position(), {12, 0, 0});
    child.SetPosition({10, 0, -4});
    // The way back: the world offset {0, 0, -4} lies along the parent's local right, 4 long, and
    // dividing by the scale leaves 2.
    ExpectNear(child.localPosition, {2, 0, 0});
    ExpectNear(child.LossyScale(), {2, 2, 2});
}

TEST_F(TransformTest, DirectionsFollowRotation) {
    struct Case {
        Vector3 euler;
        Vector3 forward, right, up;
    };
    for (const Case& c : {Case{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                          Case{{0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                          Case{{90, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                          Case{{0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}) {
        parent.SetEulerAngles(c.euler);
        ExpectNear(parent.Forward(), c.forward);
        ExpectNear(parent.Right(), c.right);
        ExpectNear(parent.Up(), c.up);
    }
}

TEST_F(TransformTest, ALookRotationFacesItsHeadingWithItsTopUp) {
    struct Case {
        Vector3 heading;
        Vector3 forward, up;
    };
    // The heading's length does not matter, and a zero heading gives the unrotated directions.
    for (const Case& c :
         {Case{{0, 0, 5}, {0, 0, 1}, {0, 1, 0}}, Case{{-3, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
          Case{{0, 0, -1}, {0, 0, -1}, {0, 1, 0}},
          Case{{1, 1, 0}, {0.70710678f, 0.70710678f, 0}, {-0.70710678f, 0.70710678f, 0}},
          // Straight up or down: a pitch, the top going back or forward.
          Case{{0, 2, 0}, {0, 1, 0}, {0, 0, -1}}, Case{{0, -1, 0}, {0, -1, 0}, {0, 0, 1}},
          Case{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}}) {
        parent.SetRotation(Quaternion::LookRotation(c.heading));
        ExpectNear(parent.Forward(), c.forward);
        ExpectNear(parent.Up(), c.up);
    }
}

TEST_F(TransformTest, RotateTurnsAboutTheLocalAxis) {
    parent.SetEulerAngles({0, 90, 0});
    parent.Rotate(Vector3::Right(), 90);  // local right is world -z
    ExpectNear(parent.Forward(), {0, -1, 0});
    ExpectNear(parent.Right(), {0, 0, -1});
}

TEST_F(TransformTest, EulerAnglesReadBackAsSet) {
    // Angles come back in 0 to 360: 270 and 350 must not return as -90 and -10.
    for (Vector3 euler : {Vector3{10, 20, 30}, Vector3{0, 270, 0}, Vector3{45, 0, 350}}) {
        parent.SetEulerAngles(euler);
        ExpectNear(parent.EulerAngles(), euler);
    }
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPlacementAndRefusesCycles) {
    parent.localPosition = {5, 0, 0};
    auto& other = t.world.CreateObject("other").Transform();
    other.localPosition = {1, 1, 1};
    other.SetParent(&parent);
    ExpectNear(other.Position(), {1, 1, 1});
    // The unrotated, unscaled parent stands at x = 5, so 1 - 5 = -4 keeps the world place.
    ExpectNear(other.localPosition, {-4, 1, 1});
    parent.SetParent(&other);  // would make a cycle
    EXPECT_EQ(parent.Parent(), nullptr);
    EXPECT_EQ(parent.Find("child"), &child);
    EXPECT_TRUE(child.IsChildOf(parent));
}

TEST_F(TransformTest, ParentActivityDecidesActiveInHierarchy) {
    parent.Owner().SetActive(false);
    EXPECT_TRUE(child.Owner().ActiveSelf());
    EXPECT_FALSE(child.Owner().ActiveInHierarchy());
    // Its own flag was on throughout, so leaving the inactive parent is enough to make it active.
    child.SetParent(nullptr);
    EXPECT_TRUE(child.Owner().ActiveInHierarchy());
}

}  // namespace
