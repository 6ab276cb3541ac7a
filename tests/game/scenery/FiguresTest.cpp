/*
 * Checks two small components that act on a figure's Animator: one switches it off after a random
 * time, the other gives it a pose number. A second generator with the same seed predicts each
 * draw, and the world is stepped to let the components run.
 */
#include "engine/RandomGenerator.h"
#include "engine/SceneObject.h"
#include "game/scenery/RagDoll.h"
#include "game/scenery/poses.h"

#include "engine/components/Animator.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(RagDollTest, TheAnimationStopsOnceTheDrawnTimeHasPassedAndStaysStopped) {
    testing_support::TestWorld t(engine::EngineOptions{.seed = 9});
    engine::RandomGenerator expected(9);
    const float time = expected.Range(1.0f, 4.0f);
    engine::SceneObject& figure = t.world.CreateObject("Figure");
    auto& animator = figure.AddComponent<engine::Animator>();
    auto& doll = figure.AddComponent<RagDoll>();
    const float dt = 0.05f;
    int frames = 0;
    // The limit only guards against an endless loop: 200 frames are 10 s, well past the longest
    // time of 4 s. A drawn time of 2.03 s, for example, gives 40 whole frames plus one, so 41.
    while (animator.enabled && frames < 200) {
        t.world.Step(dt);
        ++frames;
    }
    EXPECT_FLOAT_EQ(doll.time, time);
    // The frame whose counter first passes the time.
    EXPECT_EQ(frames, static_cast<int>(time / dt) + 1);

    // Switching the animator back on does not restart the countdown; the next frame turns it off
    // again.
    animator.enabled = true;
    t.world.Step(dt);
    EXPECT_FALSE(animator.enabled);
}

TEST(posesTest, AnOutOfRangePoseIsDrawnFromTheFirstElevenAndAValidOneIsKept) {
    struct Case {
        int scene;
        bool drawn;
    };
    // The cases sit on both edges: 1 and 12 are kept, 0 and 13 are replaced. 12 is valid when set
    // by hand although a draw cannot give it.
    for (const Case& c : {Case{0, true}, Case{-4, true}, Case{1, false}, Case{7, false},
                          Case{12, false}, Case{13, true}, Case{40, true}}) {
        SCOPED_TRACE(c.scene);
        testing_support::TestWorld t(engine::EngineOptions{.seed = 3});
        engine::RandomGenerator expected(3);
        engine::SceneObject& figure = t.world.CreateObject("Figure");
        auto& animator = figure.AddComponent<engine::Animator>();
        figure.AddComponent<poses>().pose = c.scene;
        t.world.Step(0.01f);
        // The whole-number Range leaves out its upper bound, so this gives 1 to 11.
        const int pose = c.drawn ? expected.Range(1, 12) : c.scene;
        EXPECT_EQ(animator.GetInteger("pose"), pose);
        EXPECT_EQ(animator.parameterChanges.Count(), 1u);
        // One draw at most: the generator goes on where the expected one does.
        EXPECT_EQ(t.world.Random().Range(0, 1000000), expected.Range(0, 1000000));
    }
}

TEST(posesTest, DrawnPosesRunFromOneToElevenOnly) {
    testing_support::TestWorld t;
    // Both start outside the possible poses, so the first figure replaces them.
    int lowest = 99, highest = 0;
    for (int i = 0; i < 300; ++i) {
        engine::SceneObject& figure = t.world.CreateObject("Figure");
        auto& animator = figure.AddComponent<engine::Animator>();
        figure.AddComponent<poses>();
        t.world.Step(0.01f);
        lowest = std::min(lowest, animator.GetInteger("pose"));
        highest = std::max(highest, animator.GetInteger("pose"));
        t.world.Destroy(figure);
    }
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 11);
}

}  // namespace
}  // namespace game
