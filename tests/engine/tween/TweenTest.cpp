/*
 * Checks how tweens move, turn and scale a transform as the world is stepped by hand. A tween is
 * made on the fixture's box, given an easing through the returned handle, and advanced by Step
 * with chosen seconds, so the expected value at that moment can be worked out on paper. Linear
 * easing is set wherever a midway value is checked. The end of a tween is seen from two sides: the
 * handle's IsActive and the count kept by the world's runner. Midway values are compared with a
 * tolerance, while many end values must match exactly.
 */
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenRunner.h"
#include "support/ExpectNear.h"
#include "support/Recorder.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using engine::AnimationCurve;
using engine::Easing;
using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Tween;
using engine::Vector3;
using ::testing::ElementsAre;
using testing_support::ExpectNear;

// A box under a parent that is moved away from the origin, so world and local
// positions differ.
struct TweenTest : ::testing::Test {
    // Members are initialised in this order: the world must exist before objects are made in it,
    // and parent before box, which takes its address.
    testing_support::TestWorld t;
    SceneObject& parent = t.world.CreateObject("Holder");
    SceneObject& box = t.world.CreateObject("Box", &parent);
    Transform& transform = box.Transform();

    // With the parent at x = 10, a box at local zero stands at world x = 10, the start that most
    // sums below use.
    TweenTest() { parent.Transform().SetLocalPosition({10, 0, 0}); }
    std::size_t Running() { return t.world.Tweens().Count(); }
};

TEST_F(TweenTest, AMoveGoesToItsWorldPointFromWhereTheBoxWasWhenItWasMade) {
    Tween move = engine::MoveTo(transform, {20, 4, 0}, 2).SetEase(Easing::Linear());
    transform.SetLocalPosition({5, 0, 0});  // after the tween was made: not its start
    t.world.Step(0.5f);
    // A quarter of 2 s has passed: 10 + (20 - 10) × 0.25 = 12.5. Starting from the later position,
    // world x = 15, would give 16.25 instead.
    ExpectNear(transform.Position(), {12.5f, 1, 0});
    EXPECT_TRUE(move.IsActive());
    t.world.Step(1.0f);
    ExpectNear(transform.Position(), {17.5f, 3, 0});
    t.world.Step(0.5f);
    // Exact equality: the last step has to land on the target itself, with no rounding left over
    // from the interpolation.
    EXPECT_EQ(transform.Position(), (Vector3{20, 4, 0}));
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(Running(), 0u);

    // No time: the end at the first step.
    engine::MoveTo(transform, {0, 0, 0}, 0);
    t.world.Step(0.01f);
    EXPECT_EQ(transform.Position(), (Vector3{0, 0, 0}));
}

TEST_F(TweenTest, ItRunsInGameTimeUnlessToldToRunInRealTime) {
    struct Case {
        const char* name;
        float timeScale;
        bool unscaled;
        float x;
    };
    // The move covers 4 units in 4 s from x = 10, so x is 10 plus the seconds the tween has
    // counted. A 2 s step counts as 0, 1 or 2 s here.
    const Case cases[] = {
        {"game time standing still", 0, false, 10},
        {"game time at half speed", 0.5f, false, 11},
        {"real time while game time stands still", 0, true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the box back at world x = 10 before the tween is made, since the start is read at
        // that moment.
        transform.SetLocalPosition({});
        t.world.Time().SetTimeScale(c.timeScale);
        Tween move = engine::MoveTo(transform, {14, 0, 0}, 4).SetEase(Easing::Linear());
        move.SetUnscaledTime(c.unscaled);
        t.world.Step(2.0f);
        EXPECT_NEAR(transform.Position().x, c.x, 1e-4f);
        // Only 2 of the 4 s have gone at most, so the tween is still running and would keep moving
        // the box in the next case.
        move.Kill();
    }
}

TEST_F(TweenTest, ATweenMadeDuringAFrameStartsCountingInTheNext) {
    // Makes its tween from inside a running frame, unlike the other tests, which make theirs
    // between steps.
    struct Mover : engine::Behaviour {
        void Start() override {
            engine::MoveTo(Transform(), {10, 0, 0}, 1).SetEase(Easing::Linear());
        }
    };
    auto& mover = t.world.CreateObject("Mover").AddComponent<Mover>();
    t.world.Step(0.25f);
    EXPECT_EQ(mover.Transform().Position(), (Vector3{0, 0, 0}));
    t.world.Step(0.25f);
    // Just the second step counts: 10 × 0.25 = 2.5. Had the frame that ran Start counted too, x
    // would be 5.
    ExpectNear(mover.Transform().Position(), {2.5f, 0, 0});
}

TEST_F(TweenTest, TweensStepAfterRoutinesAndBeforeLateUpdates) {
    // Notes the box's x at two points of a frame, once from a routine and once from LateUpdate, so
    // the notes show on which side of them the tweens moved it.
    struct Watcher : engine::Behaviour {
        engine::Transform* watched = nullptr;
        std::string Where() { return std::to_string(static_cast<int>(watched->Position().x)); }
        void Start() override { StartCoroutine(Watch()); }
        engine::Routine Watch() {
            co_await engine::NextFrame();
            testing_support::Note(*this, "routine " + Where());
        }
        void LateUpdate() override { testing_support::Note(*this, "late " + Where()); }
    };
    auto& watcher = t.world.CreateObject("Watcher").AddComponent<Watcher>();
    // Must be set before the first Step, because LateUpdate reads through this pointer.
    watcher.watched = &transform;
    t.world.Step(0.5f);
    engine::MoveTo(transform, {30, 0, 0}, 1).SetEase(Easing::Linear());
    // Drops what the first frame wrote. That frame was needed to bring the routine to its wait, so
    // that it resumes in the next one.
    t.world.Services().GetOrCreate<testing_support::Journal>().clear();
    t.world.Step(0.5f);
    // The tween goes from 10 to 30, so half its second brings it to 20. The routine still sees 10
    // and LateUpdate already sees 20, which places the tween step between them.
    EXPECT_THAT(t.world.Services().GetOrCreate<testing_support::Journal>(),
                ElementsAre("routine 10", "late 20"));
}

TEST_F(TweenTest, AKilledTweenStopsWhereItIsAndOneWhoseTargetDiesEndsSilently) {
    Tween move = engine::MoveTo(transform, {20, 0, 0}, 1).SetEase(Easing::Linear());
    t.world.Step(0.5f);
    move.Kill();
    EXPECT_FALSE(move.IsActive());
    t.world.Step(0.5f);
    // Killed halfway from 10 to 20, the box keeps x = 15 through another step: killing neither
    // finishes the move nor undoes it.
    ExpectNear(transform.Position(), {15, 0, 0});

    Tween jump = engine::LocalJumpTo(transform, {1, 1, 1}, 1, 1);
    Tween punch = engine::PunchScale(transform, {1, 1, 1}, 1, 2, 1);
    t.world.Step(0.1f);
    t.world.Destroy(box);
    // Read before any further step: the handle has to report the end as soon as the target is
    // destroyed.
    EXPECT_FALSE(jump.IsActive());
    t.world.Step(0.1f);
    t.world.Step(0.1f);
    EXPECT_FALSE(punch.IsActive());
    EXPECT_EQ(Running(), 0u);
    // A target that dies under a running tween is an ordinary event and must not put a line in the
    // log.
    EXPECT_TRUE(t.log->Lines().empty());
    Tween().Kill();  // a handle to no tween is harmless
    EXPECT_FALSE(Tween().IsActive());
}

TEST_F(TweenTest, AJumpArcsUpInItsParentsSpaceAndLandsOnTheTarget) {
    parent.Transform().SetLocalRotation(
        Quaternion::Euler({0, 0, 90}));  // the parent's up is world -x
    Tween jump = engine::LocalJumpTo(transform, {4, 0, 0}, 2, 1).SetEase(Easing::Linear());
    t.world.Step(0.25f);
    // The arc is a parabola on top of the straight path: 4 × height × t × (1 - t). At t = 0.25
    // with height 2 that is 1.5, while x has gone a quarter of the way to 4.
    ExpectNear(transform.LocalPosition(), {1, 1.5f, 0});
    t.world.Step(0.25f);
    ExpectNear(transform.LocalPosition(), {2, 2, 0});
    // The parent's quarter turn takes local (2, 2) to (-2, 2), and its position adds 10 to x.
    ExpectNear(transform.Position(), {8, 2, 0});
    t.world.Step(0.5f);
    EXPECT_EQ(transform.LocalPosition(), (Vector3{4, 0, 0}));
    EXPECT_FALSE(jump.IsActive());
}

TEST_F(TweenTest, AWorldJumpArcsUpTheWorldsAxisWhateverThePartsTurn) {
    parent.Transform().SetLocalRotation(Quaternion::Euler({0, 0, 90}));
    transform.SetPosition({10, 0, 0});
    Tween jump = engine::JumpTo(transform, {14, 0, 2}, 2, 1).SetEase(Easing::Linear());
    t.world.Step(0.25f);
    // Same height and timing as the local jump, but the 1.5 shows up on world y although the
    // parent is turned.
    ExpectNear(transform.Position(), {11, 1.5f, 0.5f});
    t.world.Step(0.25f);
    ExpectNear(transform.Position(), {12, 2, 1});
    t.world.Step(0.5f);
    ExpectNear(transform.Position(), {14, 0, 2});
    EXPECT_FALSE(jump.IsActive());
}

TEST_F(TweenTest, APunchSwingsOutAndBackToExactlyWhereItStarted) {
    struct Case {
        int vibrato;
        float elasticity;
        float time;
        float share;  // of the amount, away from the start
    };
    // Straight stretches between turns: vibrato 0 turns at +1 only; vibrato 1
    // at +1 and -1/2 × elasticity; vibrato 2 at +1, -2/3 × elasticity, +1/3.
    const Case cases[] = {
        {0, 1, 0.25f, 0.5f},         {0, 1, 0.5f, 1},
        {0, 0, 0.75f, 0.5f},         {1, 1, 1 / 3.0f, 1},
        {1, 1, 2 / 3.0f, -0.5f},     {1, 0, 2 / 3.0f, 0},
        {1, 0.5f, 2 / 3.0f, -0.25f}, {2, 1, 0.5f, -2 / 3.0f},
        {2, 1, 0.75f, 1 / 3.0f},     {-3, 1, 0.5f, 1},  // no fewer than one swing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vibrato " << c.vibrato << ", elasticity "
                                        << c.elasticity << ", at " << c.time);
        transform.SetLocalScale({2, 2, 2});
        Tween punch = engine::PunchScale(transform, {0.5f, 1, 0}, 1, c.vibrato, c.elasticity)
                          .SetEase(Easing::Linear());
        t.world.Step(c.time);
        // For a share of -0.25 the scale is (1.875, 1.75, 2); z has no amount and stays put.
        ExpectNear(transform.LocalScale(), {2 + 0.5f * c.share, 2 + c.share, 2});
        // Runs well past the end of the 1 s punch. The extra time must not overshoot, and no tween
        // is left to disturb the next case.
        t.world.Step(1);
        EXPECT_EQ(transform.LocalScale(), (Vector3{2, 2, 2}));
        EXPECT_FALSE(punch.IsActive());
    }
}

TEST_F(TweenTest, ARotationTurnsTheShortWayToItsEulerAngles) {
    transform.SetRotation(Quaternion::Euler({0, 350, 0}));
    engine::RotateTo(transform, {0, 10, 0}, 1).SetEase(Easing::Linear());
    t.world.Step(0.5f);
    // From 350 to 10 degrees the short way is 20 degrees through 0, so the middle is no turn at
    // all. The long way would pass 180 there.
    EXPECT_NEAR(Quaternion::Angle(transform.Rotation(), Quaternion::Identity()), 0, 0.01f);
    t.world.Step(0.5f);
    EXPECT_NEAR(Quaternion::Angle(transform.Rotation(), Quaternion::Euler({0, 10, 0})), 0, 0.01f);
}

TEST_F(TweenTest, ACurveEasesAMoveOverTheTweensDuration) {
    // A straight curve over 2 units of time laid over a 1.6 s slide.
    Easing line = Easing::Curve(AnimationCurve({{0, 0, 0.5f, 0.5f}, {2, 1, 0.5f, 0.5f}}));
    engine::MoveTo(transform, {-215, 0, 0}, 1.6f).SetEase(line);
    t.world.Step(0.8f);
    // Half the slide reads the curve at its middle, time 1, where it is 0.5: 10 - 225 × 0.5 =
    // -102.5. Reading the curve at 0.8 s unscaled would give 0.4 and x = -80.
    EXPECT_NEAR(transform.Position().x, -102.5f, 1e-3f);
    t.world.Step(0.8f);
    EXPECT_EQ(transform.Position(), (Vector3{-215, 0, 0}));

    // A single key holds the value 1 at any time, so the first step already puts the box at the
    // end, long before 1.6 s are over.
    Easing instant = Easing::Curve(AnimationCurve({{0, 1, 0, 0}}));
    engine::MoveTo(transform, {0, 0, 0}, 1.6f).SetEase(instant);
    t.world.Step(0.1f);
    EXPECT_EQ(transform.Position(), (Vector3{0, 0, 0}));
}

}  // namespace
