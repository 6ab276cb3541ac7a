/*
 * Checks paths made of straight stretches and the followers that place their objects on them. A
 * path measures itself in world units through its object's transform, and a follower keeps a
 * position along it, as a fraction of the length or as a distance. The follower's setters move the
 * object at once, while changes made elsewhere are picked up in the next world step. SplineTest
 * gives a scaled road for exact numbers; Following gives a nested arrangement whose result is
 * compared with a fresh reading of the path.
 */
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"
#include "support/ExpectNear.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using engine::SceneObject;
using engine::SplineFollower;
using engine::SplinePath;
using engine::SplinePositionMode;
using engine::Vector3;
using nlohmann::json;
using testing_support::ExpectNear;

// A road of two straight stretches, 3 and 4 units in its own space, on an
// object moved to x = 10 and scaled by 2: 14 world units long.
struct SplineTest : ::testing::Test {
    // Declared first because the road and its path are created in this world by the initialisers
    // below.
    testing_support::TestWorld t;
    SceneObject& road = t.world.CreateObject("Road");
    SplinePath& path = road.AddComponent<SplinePath>();

    SplineTest() {
        road.Transform().SetLocalPosition({10, 0, 0});
        road.Transform().SetLocalScale({2, 2, 2});
        // In the world the points lie at (10, 0, 0), (16, 0, 0) and (16, 8, 0), so the stretches
        // measure 6 and 8.
        path.points = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
    }

    // Meant for one call per test, as it loads the scene at index 0. The list must hold an object
    // named "Money", since the result of Find is dereferenced unchecked. The step lets the
    // followers place their objects before the caller looks.
    SceneObject& LoadScene(const json& objects) {
        t.world.Scenes().AddScene({"s", {}, json{{"objects", objects}}});
        t.world.Scenes().LoadScene(0);
        t.world.Step(0.016f);
        return *t.world.Objects().Find("Money");
    }
};

TEST_F(SplineTest, APathIsStraightStretchesThroughItsPointsInItsObjectsSpace) {
    EXPECT_FLOAT_EQ(path.Length(), 14);
    // The flag chooses how "at" is read: as a share of the length when true, otherwise as world
    // units.
    struct Case {
        const char* name;
        float at;
        bool fraction;
        Vector3 point;
    };
    // A NaN compares false with every bound, so an ordinary range check can let it through. The
    // path is expected to treat it as the start.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Half the length is 7: 6 units to the corner and 1 up the second stretch, which gives (16, 1,
    // 0). A distance of 10 goes 4 up it. Values outside the path stop at its nearer end.
    const Case cases[] = {
        {"the start", 0, true, {10, 0, 0}},           {"half the length", 0.5f, true, {16, 1, 0}},
        {"on a corner", 6, false, {16, 0, 0}},        {"a distance", 10, false, {16, 4, 0}},
        {"before the start", -1, true, {10, 0, 0}},   {"past the end", 2, true, {16, 8, 0}},
        {"far past the end", 100, false, {16, 8, 0}}, {"not a number", nan, false, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.fraction ? path.PointAtFraction(c.at) : path.PointAtDistance(c.at), c.point);
    }

    // Nothing tells the path about the new scale, yet its length has to drop to 3 + 4 = 7.
    road.Transform().SetLocalScale({1, 1, 1});
    EXPECT_FLOAT_EQ(path.Length(), 7);
    // A single point has no length, so any position gives that point, here 10 + 1 = 11 on x. With
    // no points at all the object's own position is the answer.
    path.points = {{1, 1, 0}};
    EXPECT_FLOAT_EQ(path.Length(), 0);
    ExpectNear(path.PointAtFraction(0.5f), {11, 1, 0});
    path.points.clear();
    ExpectNear(path.PointAtDistance(3), {10, 0, 0});
}

TEST_F(SplineTest, AFollowerFromASceneFileSitsOnItsPathAndMovesWithIt) {
    SceneObject& money = LoadScene(json::array({
        {{"name", "Track"},
         {"position", {0, 0, 5}},
         {"components", {{{"type", "SplinePath"}, {"points", {{0, 0, 0}, {0, 0, 10}}}}}}},
        {{"name", "Money"},
         {"components",
          {{{"type", "SplineFollower"},
            {"path", "Track"},
            {"positionMode", 1},
            {"position", 2.5}}}}},
    }));
    EXPECT_TRUE(t.log->Lines().empty());
    auto& follower = *money.GetComponent<SplineFollower>();
    // The scene's positionMode 1 stands for distance. The track starts at z = 5, so 2.5 along it
    // is z = 7.5.
    EXPECT_EQ(follower.PositionMode(), SplinePositionMode::Distance);
    ExpectNear(money.Transform().Position(), {0, 0, 7.5f});

    // Only the path's object is moved. The follower's own settings stay as they are, and the step
    // has to carry the object along.
    follower.Path()->Transform().SetLocalPosition({1, 0, 5});
    t.world.Step(0.016f);
    ExpectNear(money.Transform().Position(), {1, 0, 7.5f});
}

TEST_F(SplineTest, SettingThePositionMovesTheObjectAtOnce) {
    auto& money = t.world.CreateObject("Money");
    auto& follower = money.AddComponent<SplineFollower>();
    follower.SetPath(&path);

    // No step runs in this test, so each new place comes from the setter itself.
    follower.SetFraction(0.5f);
    ExpectNear(money.Transform().Position(), {16, 1, 0});
    // Changing the mode keeps the object where it is.
    follower.SetPositionMode(SplinePositionMode::Distance);
    // The stored number is converted with the mode: half of 14 units becomes 7. Going back further
    // down, a distance of 10 becomes 10 / 14.
    EXPECT_FLOAT_EQ(follower.PositionAlong(), 7);
    follower.SetDistance(10);
    ExpectNear(money.Transform().Position(), {16, 4, 0});
    follower.SetPositionMode(SplinePositionMode::Fraction);
    EXPECT_FLOAT_EQ(follower.PositionAlong(), 10.0f / 14);
    // Called in fraction mode, it switches the mode too, so the 2 is read as world units and gives
    // x = 12.
    follower.SetDistance(2);
    EXPECT_EQ(follower.PositionMode(), SplinePositionMode::Distance);
    ExpectNear(money.Transform().Position(), {12, 0, 0});
}

TEST_F(SplineTest, CopiesKeepTheirSettingsAndAPathOutsideTheTemplate) {
    auto& templ = t.world.CreateObject("Money");
    auto& follower = templ.AddComponent<SplineFollower>();
    follower.SetPath(&path);
    follower.SetDistance(4);
    // A child of the template, so it is copied along with it, unlike the road of the fixture.
    auto& ownRoad = t.world.CreateObject("OwnRoad", &templ);
    auto& ownPath = ownRoad.AddComponent<SplinePath>();
    ownPath.points = {{0, 5, 0}, {0, 9, 0}};
    auto& local = ownRoad.AddComponent<SplineFollower>();  // follows the template's own path
    local.SetPath(&ownPath);

    auto& holder = t.world.CreateObject("Builder");
    // The copy's parent is shifted on z to show that the offset is not added: 4 units along the
    // road is still (14, 0, 0) in the world.
    holder.Transform().SetLocalPosition({0, 0, 3});
    SceneObject& copy = t.world.Instantiate(templ, &holder);
    auto& copied = *copy.GetComponent<SplineFollower>();
    EXPECT_EQ(copied.Path(), &path);
    EXPECT_EQ(copied.PositionMode(), SplinePositionMode::Distance);
    EXPECT_FLOAT_EQ(copied.PositionAlong(), 4);
    ExpectNear(copy.Transform().Position(), {14, 0, 0});

    // The copied child has to follow the path that was copied with it. If it kept the pointer to
    // the template's path, the copy would move with the template.
    SceneObject& copiedRoad = copy.Transform().GetChild(0)->Owner();
    EXPECT_EQ(copiedRoad.GetComponent<SplineFollower>()->Path(),
              copiedRoad.GetComponent<SplinePath>());
}

// A follower halfway along the road, on an object under a turned parent, and
// a second road beside the first. After each change the next frame's place
// puts it where a fresh look at its path says.
struct Following {
    testing_support::TestWorld t;
    SceneObject& road = t.world.CreateObject("Road");
    SplinePath& path = road.AddComponent<SplinePath>();
    SplinePath& other = t.world.CreateObject("Other").AddComponent<SplinePath>();
    SceneObject& holder = t.world.CreateObject("Builder");
    SceneObject& money = t.world.CreateObject("Money", &holder);
    SplineFollower& follower = money.AddComponent<SplineFollower>();

    Following() {
        road.Transform().SetLocalPosition({10, 0, 0});
        path.points = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
        other.points = {{0, 0, 20}, {0, 0, 40}};
        holder.Transform().SetLocalPosition({0, 0, 3});
        // With a turned and shifted parent, local and world positions differ, so a world point
        // written as a local position would show up as an error.
        holder.Transform().SetEulerAngles({0, 90, 0});
        follower.SetPath(&path);
        follower.SetFraction(0.5f);
        t.world.Step(0.016f);
    }
    // Asks the path anew on each call, so it can't repeat a stale place of the follower. It needs
    // a path to be set, as the pointer is dereferenced.
    Vector3 Expected() const {
        const SplinePath& along = *follower.Path();
        return follower.PositionMode() == SplinePositionMode::Distance
                   ? along.PointAtDistance(follower.PositionAlong())
                   : along.PointAtFraction(follower.PositionAlong());
    }
};

TEST(SplineFollowerTest, AFollowerKeepsUpWithWhateverMovedSinceItsLastPlace) {
    struct Case {
        const char* name;
        std::function<void(Following&)> change;
    };
    const Case cases[] = {
        {"the path's object moved",
         [](Following& f) {
             f.road.Transform().SetLocalPosition({10, 2, 0});
         }},
        {"the path's object turned",
         [](Following& f) {
             f.road.Transform().SetEulerAngles({0, 0, 90});
         }},
        {"the path put under a moving parent",
         [](Following& f) {
             SceneObject& carrier = f.t.world.CreateObject("Carrier");
             f.road.Transform().SetParent(&carrier.Transform());
             // Moved after the road was put under it, so the road's own local position is not what
             // changes here.
             carrier.Transform().SetLocalPosition({0, 5, 0});
         }},
        {"a point edited in place", [](Following& f) { f.path.points[1].x = 6; }},
        {"the points replaced",
         [](Following& f) {
             f.path.points = {{0, 0, 0}, {0, 9, 0}};
         }},
        {"another path", [](Following& f) { f.follower.SetPath(&f.other); }},
        {"the object moved by someone else",
         [](Following& f) {
             // The path and the follower's settings are untouched; only the object has left its
             // place.
             f.money.Transform().SetLocalPosition({1, 1, 1});
         }},
        {"the object's parent moved",
         [](Following& f) {
             // The object's local position stays the same while its world position shifts with the
             // parent, so comparing local values alone would miss it.
             f.holder.Transform().SetLocalPosition({4, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the changes don't add up.
        Following f;
        // The road is not scaled here and is 7 long. Half of that is 3.5: 3 to the corner and 0.5
        // up.
        ExpectNear(f.money.Transform().Position(), {13, 0.5f, 0});
        c.change(f);
        f.t.world.Step(0.016f);
        ExpectNear(f.money.Transform().Position(), f.Expected());
        // And it stays there while nothing changes.
        f.t.world.Step(0.016f);
        ExpectNear(f.money.Transform().Position(), f.Expected());
    }
}

TEST(SplineFollowerTest, AFollowerOffWhenItsObjectMovedGoesBackWhenOn) {
    Following f;
    f.follower.enabled = false;
    f.money.Transform().SetLocalPosition({1, 1, 1});
    f.t.world.Step(0.016f);
    // While the follower is off, the step leaves the object where it was put.
    ExpectNear(f.money.Transform().LocalPosition(), {1, 1, 1});
    f.follower.enabled = true;
    // Nothing has moved since the last step, so the follower has to notice on its return that its
    // object is out of place.
    f.t.world.Step(0.016f);
    ExpectNear(f.money.Transform().Position(), f.Expected());
}

TEST(SplineFollowerTest, AFollowerUnderManyParentsFollowsTheTopOne) {
    Following f;
    SceneObject* top = &f.holder;
    // Each turn puts a new object above the former top, so "Money" ends up with five ancestors and
    // "top" names the highest.
    for (int i = 0; i < 4; ++i) {
        SceneObject& above = f.t.world.CreateObject("Above");
        top->Transform().SetParent(&above.Transform());
        top = &above;
    }
    // Lets the follower settle under its new parents first. The next step then has only the move
    // of the topmost one to notice.
    f.t.world.Step(0.016f);
    top->Transform().SetLocalPosition({0, 7, 0});
    f.t.world.Step(0.016f);
    ExpectNear(f.money.Transform().Position(), f.Expected());
}

TEST_F(SplineTest, AFollowerWithoutAPathOrWithAnUnknownModeSaysSoOnce) {
    SceneObject& money = LoadScene(json::array({
        {{"name", "Money"},
         {"position", {1, 2, 3}},
         {"components", {{{"type", "SplineFollower"}, {"positionMode", 2}, {"position", 0.5}}}}},
    }));
    EXPECT_TRUE(t.log->Contains("SplineFollower.positionMode: expected 0 (fraction) or 1"));
    t.world.Step(0.016f);
    t.world.Step(0.016f);
    // LoadScene has already run one step, so three frames have passed and the message may still
    // appear only once.
    EXPECT_EQ(t.log->Count("SplineFollower on \"Money\" has no path to follow"), 1);
    // The unknown mode 2 is reported and leaves the follower in fraction mode.
    EXPECT_EQ(money.GetComponent<SplineFollower>()->PositionMode(), SplinePositionMode::Fraction);
    // Compared exactly, because without a path the position from the scene file must not be
    // written at all.
    EXPECT_EQ(money.Transform().Position(), (Vector3{1, 2, 3}));
}

}  // namespace
