#include "engine/CurrentWorldScope.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using engine::CurrentWorldScope;
using engine::Engine;

Engine* Current() { return Engine::CurrentOrNull(); }

// Notes which world was current when it ran.
struct Witness : engine::Behaviour {
    Engine* inUpdate = nullptr;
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

TEST(CurrentWorldDeathTest, ReachingItFromAnotherThreadIsAnError) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is a debug assertion";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Engine world;
            std::thread([] { Engine::CurrentOrNull(); }).join();
        },
        "main thread only");
#endif
}

}  // namespace
