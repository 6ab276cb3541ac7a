/*
 * Checks what a world reports after each Step: its clocks, its input state, its frame rate setting
 * and the work posted to its main-thread queue. Time and input change just when the test says so,
 * through Step, PassRealTime and the press and release calls, which makes the results exact. The
 * random generator is tested alone, with fixed seeds so that a run can be repeated.
 */
#include "engine/InputState.h"
#include "engine/MainThreadQueue.h"
#include "engine/RandomGenerator.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using engine::KeyCode;

TEST(TimeTest, ScaledAndUnscaledClocksAndTheWallClock) {
    testing_support::TestWorld t;
    auto& time = t.world.Time();
    // In milliseconds. The two half-second steps and the ten seconds passed below add 11,000 to
    // it.
    time.SetWallClock(1'700'000'000'000);
    t.world.Step(0.5f);
    time.SetTimeScale(0.5f);
    t.world.Step(0.5f);
    // The first step counts in full and the second at half speed: 0.5 + 0.5 * 0.5 = 0.75.
    EXPECT_DOUBLE_EQ(time.GameTime(), 0.75);
    EXPECT_DOUBLE_EQ(time.UnscaledTime(), 1.0);
    EXPECT_FLOAT_EQ(time.DeltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(time.UnscaledDeltaTime(), 0.5f);
    EXPECT_EQ(time.FrameCount(), 2u);
    // Real time moves without a frame: the time since startup and the wall clock advance, while
    // the frame clocks stay at 1.0.
    t.world.PassRealTime(10);
    EXPECT_DOUBLE_EQ(time.RealtimeSinceStartup(), 11.0);
    EXPECT_DOUBLE_EQ(time.UnscaledTime(), 1.0);
    EXPECT_EQ(time.WallClockMilliseconds(), 1'700'000'011'000);
    // A negative scale is raised to 0, so game time cannot run backwards.
    time.SetTimeScale(-3);
    EXPECT_EQ(time.TimeScale(), 0.0f);
}

TEST(InputTest, PressedThisFrameAndHeld) {
    testing_support::TestWorld t;
    auto& input = t.world.Input();
    // Input is given before the Step and counts as new in the frame that follows.
    input.PressKey(KeyCode::A);
    input.PressPointer({10, 20});
    t.world.Step(0.016f);
    EXPECT_TRUE(input.GetKeyDown(KeyCode::A));
    EXPECT_TRUE(input.GetKey(KeyCode::A));
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_EQ(input.MousePosition(), (engine::Vector2{10, 20}));
    // With no new input, the key is still held but no longer counts as pressed this frame.
    t.world.Step(0.016f);
    EXPECT_FALSE(input.GetKeyDown(KeyCode::A));
    EXPECT_TRUE(input.GetKey(KeyCode::A));
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(0));
    input.ReleaseKey(KeyCode::A);
    input.ReleasePointer();
    // GetKeyUp reports the release in the one frame after it.
    t.world.Step(0.016f);
    EXPECT_TRUE(input.GetKeyUp(KeyCode::A));
    EXPECT_FALSE(input.GetKey(KeyCode::A));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(input.GetMouseButton(1));
}

TEST(InputTest, KeyNamesRoundTrip) {
    EXPECT_EQ(engine::KeyCodeFromName("Alpha3"), KeyCode::Alpha3);
    EXPECT_EQ(engine::KeyName(KeyCode::Space), "Space");
    EXPECT_FALSE(engine::KeyCodeFromName("NoKey").has_value());
}

TEST(RandomTest, IntegerRangeExcludesItsUpperBoundAndFloatRangeIncludesBoth) {
    engine::RandomGenerator random(7);
    std::set<int> seen;
    // With 2000 draws from three values, one that can occur is practically certain to be seen.
    for (int i = 0; i < 2000; ++i) seen.insert(random.Range(0, 3));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    // An empty or reversed range gives back its lower argument.
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 2), 5);
    for (int i = 0; i < 2000; ++i) {
        float f = random.Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_FLOAT_EQ(random.Range(4.0f, 4.0f), 4.0f);
}

TEST(RandomTest, SameSeedSameSequence) {
    engine::RandomGenerator a(42), b(42);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST(WorldTest, WorldsShareNoServices) {
    engine::Engine first;
    engine::Engine second;
    first.Services().GetOrCreate<int>() = 5;
    // Find reports null for a missing service, where GetOrCreate would make one and hide the
    // difference.
    EXPECT_EQ(second.Services().Find<int>(), nullptr);
}

TEST(WorldTest, TheTargetFrameRateIsASettingThatLeavesTheHostsStepAsTheClock) {
    testing_support::TestWorld t;
    // -1 stands for no target rate.
    EXPECT_EQ(t.world.TargetFrameRate(), -1);
    t.world.SetTargetFrameRate(60);
    EXPECT_EQ(t.world.TargetFrameRate(), 60);
    // The clock advances by the full half second passed in, not by a sixtieth.
    t.world.Step(0.5f);
    EXPECT_DOUBLE_EQ(t.world.Time().UnscaledTime(), 0.5);
    for (int wrong : {0, -2}) {
        // Set back to a valid rate first, so the -1 checked below must come from the wrong value.
        t.world.SetTargetFrameRate(60);
        t.world.SetTargetFrameRate(wrong);
        EXPECT_EQ(t.world.TargetFrameRate(), -1) << wrong;
        EXPECT_TRUE(
            t.log->Contains("target frame rate " + std::to_string(wrong) + " is not a rate"));
    }
}

TEST(WorldTest, MainThreadQueueRunsPostedWorkAtTheEndOfTheFrame) {
    testing_support::TestWorld t;
    int ran = 0;
    t.world.MainThread().Post([&] { ++ran; });
    // The exception is caught and logged inside the frame, so Step returns normally.
    t.world.MainThread().Post([] { throw std::runtime_error("bad task"); });
    t.world.Step(0.016f);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(t.log->Contains("a main-thread task threw: bad task"));
}

}  // namespace
