/*
 * Checks a one-per-world slot for a component: claiming, releasing, replacing and the holder's
 * death. Claim yields to another living holder, while Replace takes the place from it.
 */
#include "engine/WorldInstance.h"

#include "engine/Behaviour.h"
#include "engine/SceneObject.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

struct Keeper : engine::Behaviour {};
using Slot = engine::WorldInstance<Keeper>;

Keeper& Make(engine::Engine& world, const char* name) {
    return world.CreateObject(name).AddComponent<Keeper>();
}

TEST(WorldInstanceTest, TheFirstClaimHoldsUntilItsHolderDiesOrLetsGo) {
    testing_support::TestWorld t;
    Keeper& first = Make(t.world, "first");
    Keeper& second = Make(t.world, "second");
    EXPECT_EQ(Slot::Instance(), nullptr);
    EXPECT_TRUE(Slot::Claim(t.world, first));
    EXPECT_TRUE(Slot::Claim(t.world, first)) << "claiming again keeps the place";
    EXPECT_FALSE(Slot::Claim(t.world, second));
    EXPECT_EQ(Slot::Instance(), &first);

    Slot::Release(t.world, second);
    EXPECT_EQ(Slot::Instance(), &first) << "only the holder lets go";
    // The slot is read after a frame has run on the destroyed object.
    t.world.Destroy(first.Owner());
    t.world.Step(0.01f);
    EXPECT_EQ(Slot::Instance(), nullptr) << "a dead holder holds nothing";
    EXPECT_TRUE(Slot::Claim(t.world, second));
    Slot::Release(t.world, second);
    EXPECT_EQ(Slot::Instance(), nullptr);
}

TEST(WorldInstanceTest, ReplaceMakesTheLastOneTheInstanceAndWorldsShareNothing) {
    testing_support::TestWorld t;
    Keeper& first = Make(t.world, "first");
    Keeper& second = Make(t.world, "second");
    Slot::Replace(t.world, first);
    Slot::Replace(t.world, second);
    EXPECT_EQ(Slot::Instance(t.world), &second);
    {
        // While this second world lives, Instance() without an argument answers for it, so the
        // outer holder is not seen. Once the block ends, the outer world answers again with its
        // holder untouched.
        testing_support::TestWorld other;
        EXPECT_EQ(Slot::Instance(), nullptr);
        EXPECT_TRUE(Slot::Claim(other.world, Make(other.world, "other")));
    }
    EXPECT_EQ(Slot::Instance(), &second);
}

}  // namespace
