/*
 * Drives the coroutines of one Runner through a test world and checks when each kind of wait ends
 * and what ends a routine early. StartCoroutine runs the body at once up to its first wait; after
 * that, Step resumes it when the wait is over. The routines leave marks in the Runner's list,
 * which the tests compare between frames. A routine belongs to its behaviour, so deactivating or
 * destroying the object ends it.
 */
#include "engine/Behaviour.h"
#include "engine/RoutineScheduler.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using engine::Routine;
using ::testing::ElementsAre;

// Runs one routine of the test's choosing and notes how far it got.
struct Runner : Behaviour {
    std::vector<std::string> steps;
    std::vector<double> times;

    void Mark(std::string step) {
        // Both lists grow together, so the last time belongs to the last step.
        steps.push_back(std::move(step));
        times.push_back(World().Time().GameTime());
    }
    Routine GameTimeWait() {
        Mark("begin");
        co_await engine::WaitForSeconds(0.5f);
        Mark("after 0.5");
    }
    Routine RealTimeWait() {
        co_await engine::WaitForSecondsRealtime(0.5f);
        Mark("real 0.5");
    }
    Routine Frames() {
        Mark("frame 0");
        co_await engine::NextFrame();
        Mark("frame 1");
        co_await engine::EndOfFrame();
        Mark("end of frame 1");
    }
    // Takes a pointer so that the routine sees a change made after it was started; the flag must
    // outlive the wait.
    Routine Until(const bool* flag) {
        co_await engine::WaitUntil([flag] { return *flag; });
        Mark("condition");
    }
    // Never finishes by itself. It marks after its wait, so starting it adds no step until the
    // next frame.
    Routine Forever() {
        for (;;) {
            co_await engine::NextFrame();
            Mark("tick");
        }
    }
    // The label is taken by value so that it lives in the coroutine's own frame; a reference to
    // the caller's temporary would dangle once the wait is over.
    Routine WaitFor(engine::RoutineId other, std::string label) {
        co_await engine::WaitForRoutine(other);
        Mark(label);
    }
    Routine Throws() {
        // Waits first, so that the exception comes out of a resume during Step and not out of
        // StartCoroutine.
        co_await engine::NextFrame();
        throw std::runtime_error("routine failed");
    }
};

struct RoutineTest : ::testing::Test {
    testing_support::TestWorld t;
    // Must stay below t, whose world has to exist before the object is created in it.
    Runner& runner = t.world.CreateObject("runner").AddComponent<Runner>();
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitAndResumesOnTheFirstFrameAtOrAfterItsTime) {
    runner.StartCoroutine(runner.GameTimeWait());
    EXPECT_THAT(runner.steps, ElementsAre("begin"));
    // Four frames of 0.1 leave game time at 0.4; the single step after them reaches 0.5 and ends
    // the wait.
    t.Run(0.4, 0.1f);
    EXPECT_THAT(runner.steps, ElementsAre("begin"));
    t.world.Step(0.1f);
    EXPECT_THAT(runner.steps, ElementsAre("begin", "after 0.5"));
    EXPECT_NEAR(runner.times.back(), 0.5, 1e-6);
}

TEST_F(RoutineTest, GameTimeWaitStandsStillAtTimeScaleZeroWhileRealTimeWaitGoesOn) {
    t.world.Time().SetTimeScale(0);
    runner.StartCoroutine(runner.GameTimeWait());
    runner.StartCoroutine(runner.RealTimeWait());
    // These two seconds count for the real-time wait, while game time does not move.
    t.Run(2.0);
    EXPECT_THAT(runner.steps, ElementsAre("begin", "real 0.5"));
    t.world.Time().SetTimeScale(1);
    t.Run(0.6);
    EXPECT_THAT(runner.steps, ElementsAre("begin", "real 0.5", "after 0.5"));
}

TEST_F(RoutineTest, NextFrameEndOfFrameAndConditions) {
    bool flag = false;
    runner.StartCoroutine(runner.Frames());
    runner.StartCoroutine(runner.Until(&flag));
    EXPECT_THAT(runner.steps, ElementsAre("frame 0"));
    t.world.Step(0.016f);
    // Both waits end within this one step, NextFrame during the frame and EndOfFrame at its close.
    EXPECT_THAT(runner.steps, ElementsAre("frame 0", "frame 1", "end of frame 1"));
    t.world.Step(0.016f);
    flag = true;
    // Setting the flag resumes nothing by itself; the condition is looked at again in the next
    // step.
    EXPECT_EQ(runner.steps.size(), 3u);
    t.world.Step(0.016f);
    EXPECT_EQ(runner.steps.back(), "condition");
}

TEST_F(RoutineTest, StopEndsOneRoutineAndStopAllEndsEvery) {
    auto id = runner.StartCoroutine(runner.Forever());
    runner.StartCoroutine(runner.Forever());
    t.world.Step(0.016f);
    EXPECT_EQ(runner.steps.size(), 2u);
    runner.StopCoroutine(id);
    t.world.Step(0.016f);
    // Two ticks from the first step, then one more from the routine still running.
    EXPECT_EQ(runner.steps.size(), 3u);
    runner.StopAllCoroutines();
    t.world.Step(0.016f);
    EXPECT_EQ(runner.steps.size(), 3u);
    EXPECT_EQ(t.world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutinesDieWithTheirBehaviourAndStopWhenTheObjectIsDeactivated) {
    runner.StartCoroutine(runner.Forever());
    runner.Owner().SetActive(false);
    t.world.Step(0.016f);
    EXPECT_TRUE(runner.steps.empty());
    runner.Owner().SetActive(true);
    // The second id handed out. Ids count from 1, which leaves 0 to mean that no routine was
    // started.
    EXPECT_EQ(runner.StartCoroutine(runner.Forever()), 2u);
    t.world.Step(0.016f);
    // The one tick is from the new routine: activating the object again does not revive the old
    // one.
    EXPECT_EQ(runner.steps.size(), 1u);
    t.world.Destroy(runner.Owner());
    t.world.Step(0.016f);
    EXPECT_EQ(t.world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, ARoutineWaitsUntilAnotherHasFinishedOrStoppedOrNeverExisted) {
    auto finishing = runner.StartCoroutine(runner.GameTimeWait());
    runner.StartCoroutine(runner.WaitFor(finishing, "after finished"));
    auto stopped = runner.StartCoroutine(runner.Forever());
    runner.StartCoroutine(runner.WaitFor(stopped, "after stopped"));
    // Neither 0 nor 1000 names a routine here, and such a wait must be over by the end of the
    // first step rather than hang.
    runner.StartCoroutine(runner.WaitFor(0, "after none"));
    runner.StartCoroutine(runner.WaitFor(1000, "after unknown"));
    t.world.Step(0.1f);
    EXPECT_THAT(runner.steps, ElementsAre("begin", "tick", "after none", "after unknown"));
    // For whoever waits on it, a stopped routine counts as over just like a finished one.
    runner.StopCoroutine(stopped);
    t.Run(0.3, 0.1f);
    EXPECT_THAT(runner.steps,
                ElementsAre("begin", "tick", "after none", "after unknown", "after stopped"));
    // Game time goes from 0.4 to 0.5 here. The awaited routine finishes and its waiter goes on in
    // the same frame, which is why the time noted is still 0.5.
    t.world.Step(0.1f);
    EXPECT_EQ(runner.steps.back(), "after finished");
    EXPECT_NEAR(runner.times.back(), 0.5, 1e-6);
    EXPECT_EQ(t.world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, AnInactiveObjectCannotStartARoutine) {
    runner.Owner().SetActive(false);
    EXPECT_EQ(runner.StartCoroutine(runner.Forever()), 0u);
    EXPECT_TRUE(t.log->Contains("routine of Runner on \"runner\" not started"));
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineAndIsLogged) {
    runner.StartCoroutine(runner.Throws());
    runner.StartCoroutine(runner.Forever());
    t.world.Step(0.016f);
    t.world.Step(0.016f);
    EXPECT_TRUE(t.log->Contains("Runner on \"runner\" threw in a routine: routine failed"));
    // Both ticks are from Forever, which the other routine's exception leaves running as the only
    // one still counted.
    EXPECT_EQ(runner.steps.size(), 2u);
    EXPECT_EQ(t.world.Routines().Count(), 1u);
}

}  // namespace
