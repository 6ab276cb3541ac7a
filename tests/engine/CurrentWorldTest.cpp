/*
 * Checks which Engine is current on a thread as worlds are made, stepped, scoped and destroyed.
 * Making a world puts it in front of the older ones; Step and CurrentWorldScope put theirs in
 * front until they end, and teardown does the same for the dying world. Once a world has died it
 * is never named again, and one still alive on that thread shows instead, or none. Each thread has
 * its own current world, and a world must be stepped on the thread that made it.
 */
#include "engine/Behaviour.h"
#include "engine/CurrentWorldScope.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using engine::CurrentWorldScope;
using engine::Engine;

// Gives null when the thread has no world, where Engine::Current throws std::logic_error.
Engine* Current() { return Engine::CurrentOrNull(); }

// Notes which world was current when it ran.
struct Witness : engine::Behaviour {
    Engine* inUpdate = nullptr;
    // Points at a variable of the test, because the component itself is gone by the time the
    // result is read.
    Engine** inOnDestroy = nullptr;
    void Update() override { inUpdate = &Engine::Current(); }
    void OnDestroy() override {
        if (inOnDestroy) *inOnDestroy = &Engine::Current();
    }
};

TEST(CurrentWorldTest, AWorldIsCurrentFromItsCreationAndANestedOneDyingLeavesTheOuter) {
    Engine outer;
    EXPECT_EQ(Current(), &outer);
    {
        Engine inner;
        EXPECT_EQ(Current(), &inner);
    }
    EXPECT_EQ(Current(), &outer);
}

TEST(CurrentWorldTest, WorldsMayDieInAnyOrder) {
    auto first = std::make_unique<Engine>();
    auto second = std::make_unique<Engine>();
    // The older world dies first, which must not disturb the newer one that is current.
    first.reset();
    EXPECT_EQ(Current(), second.get());
    second.reset();
    EXPECT_EQ(Current(), nullptr);
    EXPECT_THROW(Engine::Current(), std::logic_error);
}

TEST(CurrentWorldTest, AFrameAndAHostScopeMakeTheirWorldCurrentUntilTheyEnd) {
    Engine first;
    Engine second;
    auto& witness = first.CreateObject("witness").AddComponent<Witness>();
    first.Step(0.016f);
    EXPECT_EQ(witness.inUpdate, &first);
    // Step made the first world current for its frame only; the second, made later, is back in
    // front.
    EXPECT_EQ(Current(), &second);
    {
        CurrentWorldScope scope(first);
        EXPECT_EQ(Current(), &first);
        {
            CurrentWorldScope again(second);
            EXPECT_EQ(Current(), &second);
        }
        EXPECT_EQ(Current(), &first);
    }
    EXPECT_EQ(Current(), &second);
}

TEST(CurrentWorldTest, ADyingWorldIsCurrentForItsTeardown) {
    Engine outer;
    auto inner = std::make_unique<Engine>();
    Engine* innerAddress = inner.get();
    Engine* currentInOnDestroy = nullptr;
    inner->CreateObject("witness").AddComponent<Witness>().inOnDestroy = &currentInOnDestroy;
    // Puts outer in front, so that OnDestroy can see inner as current only if the teardown itself
    // makes it so.
    CurrentWorldScope scope(outer);
    inner.reset();
    EXPECT_EQ(currentInOnDestroy, innerAddress);
    EXPECT_EQ(Current(), &outer);
}

TEST(CurrentWorldTest, AScopeLeftOpenOnAWorldThatDiedNamesItNoMore) {
    Engine outer;
    auto inner = std::make_unique<Engine>();
    CurrentWorldScope scope(*inner);
    inner.reset();
    EXPECT_EQ(Current(), &outer);
}

TEST(CurrentWorldTest, WorldsOnTwoThreadsEachSeeOnlyTheirOwn) {
    Engine here;
    // Both threads hold their worlds alive together, each checking its own.
    std::latch made(2);
    std::latch checked(2);
    // The addresses go out through pointers because each world dies with its thread. Afterwards
    // they are only compared, never followed.
    auto play = [&](Engine** seen, Engine** seenInFrame, Engine** madeOut) {
        Engine world;
        *madeOut = &world;
        auto& witness = world.CreateObject("witness").AddComponent<Witness>();
        made.arrive_and_wait();
        world.Step(0.016f);
        *seen = Current();
        *seenInFrame = witness.inUpdate;
        checked.arrive_and_wait();
    };
    Engine* seen[2] = {};
    Engine* inFrame[2] = {};
    Engine* worlds[2] = {};
    std::thread first(play, &seen[0], &inFrame[0], &worlds[0]);
    std::thread second(play, &seen[1], &inFrame[1], &worlds[1]);
    first.join();
    second.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i], worlds[i]);
        EXPECT_EQ(inFrame[i], worlds[i]);
    }
    EXPECT_NE(worlds[0], worlds[1]);
    EXPECT_EQ(Current(), &here);
    // A thread with no world of its own has none, whatever other threads hold.
    Engine* elsewhere = &here;
    std::thread([&] { elsewhere = Current(); }).join();
    EXPECT_EQ(elsewhere, nullptr);
}

TEST(CurrentWorldDeathTest, DrivingAWorldFromAnotherThreadIsAnError) {
#ifdef NDEBUG
    // Builds with NDEBUG drop the assertion, so the step would not end the process and there would
    // be no death to expect.
    GTEST_SKIP() << "the check is a debug assertion";
#else
    // Forked rather than started again ("threadsafe"): the phone's build runs
    // its tests under an emulator, whose programs the kernel cannot start.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(
        {
            Engine world;
            std::thread([&] { world.Step(0.016f); }).join();
        },
        "the thread it was made on");
#endif
}

}  // namespace
