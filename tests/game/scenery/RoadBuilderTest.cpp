#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "support/ExpectNear.h"
#include "support/GameWorld.h"

#include "engine/spline/SplineFollower.h"
#include "game/scenery/RoadBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::SceneObject;
using engine::SplineFollower;
using engine::SplinePositionMode;
using engine::Vector3;
using nlohmann::json;
using testing_support::ExpectNear;

// A straight road of 100 units from (5, 0, 0) along z; the money template,
// turned 30 degrees, sits halfway along it by its own follower; the builder
// stands elsewhere, turned another way, so that a copy placed by the
// builder's frame instead of the template's shows.
json RoadScene(const json& money, const json& builder) {
    return {{"objects",
             {{{"name", "Road"},
               {"position", {5, 0, 0}},
               {"components", {{{"type", "SplinePath"}, {"points", {{0, 0, 0}, {0, 0, 100}}}}}}},
              money,
              {{"name", "Builder"},
               {"position", {0, 0, -3}},
               {"rotation", {0, 90, 0}},
               {"components", {builder}}}}}};
}

const json kMoney = {
    {"name", "Money"},
    {"rotation", {0, 30, 0}},
    {"components", {{{"type", "SplineFollower"}, {"path", "Road"}, {"position", 0.5}}}},
    {"children", {{{"name", "Coin"}}}}};
const json kBuilder = {{"type", "RoadBuilder"}, {"moneyPref", "Money"}};

struct RoadWorld : testing_support::GameWorld {
    explicit RoadWorld(const json& money = kMoney, const json& builder = kBuilder) {
        world.Scenes().AddScene({"Road", {}, RoadScene(money, builder)});
        world.Scenes().AddScene({"Elsewhere", {}, json{{"objects", json::array()}}});
        world.Scenes().LoadScene(0);
        world.Step(kStep);
    }
    void Wait(double seconds) { Run(seconds, kStep); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(kStep);
    }

    SceneObject& Builder() { return *world.Objects().Find("Builder"); }
    int Copies() { return Builder().Transform().ChildCount(); }
    SceneObject& Copy(int index) { return Builder().Transform().GetChild(index)->Owner(); }
    SplineFollower& FollowerOf(int index) { return *Copy(index).GetComponent<SplineFollower>(); }
    Vector3 At(int index) { return Copy(index).Transform().Position(); }

    static constexpr float kStep = 1.0f / 16;
};

TEST(RoadBuilderTest, TheFirstFrameLaysCopiesFromOnePointThreeToNinetyNinePointEightPercent) {
    RoadWorld t;
    EXPECT_TRUE(t.log->Lines().empty());
    ASSERT_EQ(t.Copies(), 198);
    struct Case {
        int k;
        float fraction;
    };
    for (const Case c : {Case{0, 0.013f}, Case{1, 0.018f}, Case{197, 0.998f}}) {
        SCOPED_TRACE(c.k);
        SplineFollower& follower = t.FollowerOf(c.k);
        EXPECT_EQ(follower.PositionMode(), SplinePositionMode::Fraction);
        EXPECT_NEAR(follower.PositionAlong(), c.fraction, 1e-6f);
        ExpectNear(t.At(c.k), {5, 0, 100 * c.fraction});
        // A whole copy, turned as the template is in the world.
        ExpectNear(t.Copy(c.k).Transform().EulerAngles(), {0, 30, 0}, 1e-3f);
        EXPECT_NE(t.Copy(c.k).Transform().Find("Coin"), nullptr);
    }
}

TEST(RoadBuilderTest, EachLaterCopyWaitsTwoSecondsWhereTheTemplateIsThenMovesToItsDistance) {
    // Frames of 1/16 s: 2 s are 32 frames, and the first frame started the routine.
    RoadWorld t;
    t.Frames(31);
    EXPECT_EQ(t.Copies(), 198);
    t.Frames(1);
    ASSERT_EQ(t.Copies(), 199);
    ExpectNear(t.At(198), {5, 0, 50});
    t.Frames(31);
    ExpectNear(t.At(198), {5, 0, 50});
    t.Frames(1);
    EXPECT_EQ(t.FollowerOf(198).PositionMode(), SplinePositionMode::Distance);
    ExpectNear(t.At(198), {5, 0, 0.013f});
    // The next one comes 0.1 s later.
    t.Frames(1);
    EXPECT_EQ(t.Copies(), 199);
    t.Frames(1);
    ASSERT_EQ(t.Copies(), 200);
    ExpectNear(t.At(199), {5, 0, 50});

    // About 107 s in all (more with frames this long), and nothing more after that.
    t.Wait(110);
    ASSERT_EQ(t.Copies(), 248);
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(t.FollowerOf(198 + i).PositionAlong(), 0.013f + 0.01f * static_cast<float>(i),
                    1e-6f);
        ExpectNear(t.At(198 + i), {5, 0, 0.013f + 0.01f * static_cast<float>(i)});
    }
    EXPECT_TRUE(t.log->Lines().empty());
}

TEST(RoadBuilderTest, LeavingTheSceneStopsTheRoutine) {
    RoadWorld t;
    t.Wait(5);
    EXPECT_EQ(t.Copies(), 200);
    // The template outlives the scene, so a routine that went on would still copy it.
    SceneObject& money = *t.world.Objects().Find("Money");
    t.world.DontDestroyOnLoad(money);
    t.world.Scenes().LoadScene(1);
    t.Wait(30);
    EXPECT_EQ(t.world.Objects().Find("Builder"), nullptr);
    EXPECT_EQ(t.world.Objects().FindObjectsOfType<SplineFollower>().size(), 1u);
}

TEST(RoadBuilderTest, AMissingTemplateOrFollowerIsLoggedOnce) {
    struct Case {
        const char* name;
        json money;
        json builder;
        int copies;
        const char* logged;
    };
    const Case cases[] = {
        {"no template", kMoney, {{"type", "RoadBuilder"}}, 0, "no money template to copy"},
        {"a template without a follower",
         {{"name", "Money"}},
         kBuilder,
         248,
         "the money template \"Money\" has no SplineFollower"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoadWorld t(c.money, c.builder);
        t.Wait(110);
        EXPECT_EQ(t.Copies(), c.copies);
        EXPECT_EQ(t.log->Count(c.logged), 1);
    }
}

}  // namespace
