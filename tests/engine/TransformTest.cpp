/*
 * Checks how a transform's local and world values follow from its parent, and when a watched
 * transform reports a move. The fixture gives each test a fresh world holding a parent and one
 * child under it. The first tests set local values and read world ones, or the other way round,
 * against numbers worked out by hand. The later ones change the tree, where a new parent must keep
 * the world place, and switch objects off. The last drains the world's list of moves after each
 * change, so its result depends on starting every case from the same reset child.
 */
#include "engine/SceneObject.h"
#include "engine/TransformMoves.h"
#include "support/ExpectNear.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::Quaternion;
using engine::Vector3;
using testing_support::ExpectNear;

// The members are built in the order they stand: the world first, since both transforms are
// references into it, then the parent, which the child names as its owner's parent.
struct TransformTest : ::testing::Test {
    testing_support::TestWorld t;
    engine::Transform& parent = t.world.CreateObject("parent").Transform();
    engine::Transform& child = t.world.CreateObject("child", &parent.Owner()).Transform();
};

TEST_F(TransformTest, WorldPositionFollowsParentPositionRotationAndScale) {
    // The parent's scale applies first, then its rotation, then its position: (0, 0, 1) doubles to
    // (0, 0, 2), the quarter turn takes +z to +x, giving (2, 0, 0), and adding (10, 0, 0) gives
    // (12, 0, 0).
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalRotation(Quaternion::Euler({0, 90, 0}));
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});
    ExpectNear(child.Position(), {12, 0, 0});
    // Setting a world position runs the same steps backwards: less the parent's position it is (0,
    // 0, -4), turned back it is (4, 0, 0), and halved by the scale it is (2, 0, 0).
    child.SetPosition({10, 0, -4});
    ExpectNear(child.LocalPosition(), {2, 0, 0});
    ExpectNear(child.LossyScale(), {2, 2, 2});
}

TEST_F(TransformTest, DirectionsFollowRotation) {
    struct Case {
        Vector3 euler;
        Vector3 forward, right, up;
    };
    // The cases pin the sign of each axis: a yaw of 90 swings forward to +x, a pitch of 90 tips it
    // down, and a roll of 90 lifts right to up.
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
    for (const Case& c :
         {Case{{0, 0, 5}, {0, 0, 1}, {0, 1, 0}}, Case{{-3, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
          Case{{0, 0, -1}, {0, 0, -1}, {0, 1, 0}},
          Case{{1, 1, 0}, {0.70710678f, 0.70710678f, 0}, {-0.70710678f, 0.70710678f, 0}},
          // Straight up or down: a pitch, the top going back or forward.
          Case{{0, 2, 0}, {0, 1, 0}, {0, 0, -1}}, Case{{0, -1, 0}, {0, -1, 0}, {0, 0, 1}},
          Case{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}}) {
        // The heading's length must not matter, so (0, 0, 5) faces (0, 0, 1), and a zero heading
        // gives the unturned pose. For the slanted (1, 1, 0) the top leans back to stay at right
        // angles to it.
        parent.SetRotation(Quaternion::LookRotation(c.heading));
        ExpectNear(parent.Forward(), c.forward);
        ExpectNear(parent.Up(), c.up);
    }
}

TEST_F(TransformTest, RotateTurnsAboutTheLocalAxis) {
    parent.SetEulerAngles({0, 90, 0});
    parent.Rotate(Vector3::Right(), 90);  // local right is world -z
    // Forward was world +x, so a turn about world x would have left it alone. Turning about the
    // local right tips it straight down, and right, being the axis, stays where it was.
    ExpectNear(parent.Forward(), {0, -1, 0});
    ExpectNear(parent.Right(), {0, 0, -1});
}

TEST_F(TransformTest, EulerAnglesReadBackAsSet) {
    // Angles come back in the range they were set in: 270 and 350 must not turn into -90 and -10.
    for (Vector3 euler : {Vector3{10, 20, 30}, Vector3{0, 270, 0}, Vector3{45, 0, 350}}) {
        parent.SetEulerAngles(euler);
        ExpectNear(parent.EulerAngles(), euler);
    }
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPlacementAndRefusesCycles) {
    parent.SetLocalPosition({5, 0, 0});
    auto& other = t.world.CreateObject("other").Transform();
    other.SetLocalPosition({1, 1, 1});
    // The new parent sits at x = 5, so keeping the world x of 1 needs a local x of 1 - 5 = -4.
    other.SetParent(&parent);
    ExpectNear(other.Position(), {1, 1, 1});
    ExpectNear(other.LocalPosition(), {-4, 1, 1});
    // The other transform is already under the parent. The refused call must leave the tree as it
    // was, with the parent still a root and still holding its child.
    parent.SetParent(&other);  // would make a cycle
    EXPECT_EQ(parent.Parent(), nullptr);
    EXPECT_EQ(parent.Find("child"), &child);
    EXPECT_TRUE(child.IsChildOf(parent));
}

TEST_F(TransformTest, ParentActivityDecidesActiveInHierarchy) {
    parent.Owner().SetActive(false);
    // An object's own flag is separate from its ancestors' flags, so detaching the child below is
    // enough to make it active again.
    EXPECT_TRUE(child.Owner().ActiveSelf());
    EXPECT_FALSE(child.Owner().ActiveInHierarchy());
    child.SetParent(nullptr);
    EXPECT_TRUE(child.Owner().ActiveInHierarchy());
}

TEST_F(TransformTest, AWatchedTransformNotesItsFirstRealMoveOnce) {
    struct Case {
        const char* name;
        std::function<void(engine::Transform&, engine::Transform& other)> move;
        // Whether the move should put the child on the world's list. Two moves in a row still give
        // one entry.
        bool noted;
    };
    const Case cases[] = {
        {"the same position again", [](auto& t, auto&) { t.SetLocalPosition(t.LocalPosition()); },
         false},
        {"moved",
         [](auto& t, auto&) {
             t.SetLocalPosition({1, 0, 0});
         },
         true},
        {"turned",
         [](auto& t, auto&) {
             t.Rotate({0, 1, 0}, 10);
         },
         true},
        {"scaled",
         [](auto& t, auto&) {
             t.SetLocalScale({2, 2, 2});
         },
         true},
        {"put under another parent, its world place kept",
         [](auto& t, auto& other) { t.SetParent(&other); }, true},
        {"moved twice",
         [](auto& t, auto&) {
             t.SetLocalPosition({1, 0, 0});
             t.SetLocalPosition({2, 0, 0});
         },
         true},
    };
    engine::Transform& other = t.world.CreateObject("other").Transform();
    // Away from the origin, so that keeping the child's world place under this parent changes its
    // local position to (0, -3, 0).
    other.SetLocalPosition({0, 3, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before the watch. The case before has left the child unwatched by now,
        // so these calls note nothing and the list holds just what the case's own move adds.
        child.SetParent(&parent);
        child.SetLocalPosition({});
        child.SetLocalRotation({});
        child.SetLocalScale(Vector3::One());
        child.Watch();
        c.move(child, other);
        const auto moved = t.world.Moves().Take();
        ASSERT_EQ(moved.size(), c.noted ? 1u : 0u);
        if (c.noted) {
            EXPECT_EQ(moved.front().Get(), &child);
        }
        // Noted, it is watched no more.
        child.SetLocalPosition({5, 5, 5});
        // The case that changed nothing has not used up its watch, so this real move is its first
        // and gives one entry.
        EXPECT_EQ(t.world.Moves().Take().size(), c.noted ? 0u : 1u);
    }
}

}  // namespace
