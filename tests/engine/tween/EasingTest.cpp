/*
 * Checks the easings that turn a tween's share of time into a share of the way, and the keyframe
 * curves that can serve as one. The first tests compare single values of the named shapes and of
 * curves, then show how a curve's own time is stretched over a tween. The last ones bring curves
 * in through the field of a registered component in a scene file, with both fitting and unfitting
 * keys.
 */
#include "engine/ComponentRegistry.h"
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Easing.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::AnimationCurve;
using engine::Easing;
using engine::Keyframe;
using nlohmann::json;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(EasingTest, TheNamedEasingsCoverTheWayAsTheirShapesSay) {
    struct Case {
        const char* name;
        Easing easing;
        float time;
        float share;
    };
    // Out-quad is 1 - (1 - t)², so 0.25 gives 1 - 0.5625 = 0.4375. Out-circular is the root of 1 -
    // (1 - t)², so 0.1 gives the root of 0.19.
    const Case cases[] = {
        {"linear", Easing::Linear(), 0.25f, 0.25f},
        {"out-quad", Easing::OutQuad(), 0.25f, 0.4375f},
        {"out-quad", Easing::OutQuad(), 0.5f, 0.75f},
        {"the default is out-quad", Easing(), 0.5f, 0.75f},
        {"out-circular", Easing::OutCircular(), 0.5f, std::sqrt(0.75f)},
        {"out-circular", Easing::OutCircular(), 0.1f, std::sqrt(0.19f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.easing.Apply(0), 0);
        EXPECT_FLOAT_EQ(c.easing.Apply(c.time), c.share);
        EXPECT_FLOAT_EQ(c.easing.Apply(1), 1);
    }
}

TEST(EasingTest, ACurveIsHermiteBetweenKeysAndFlatOutsideThem) {
    // Flat tangents: the smooth step between the keys.
    AnimationCurve smooth({{1, 0, 0, 0}, {3, 1, 0, 0}});
    EXPECT_FLOAT_EQ(smooth.Evaluate(0), 0);  // before the first key
    // A quarter of the way from key 1 to key 3: 3 · 0.0625 - 2 · 0.015625 = 0.15625.
    EXPECT_FLOAT_EQ(smooth.Evaluate(1.5f), 0.15625f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(2), 0.5f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(9), 1);  // after the last key

    // Tangents equal to the slope give a straight line only if they are scaled
    // by the length of the stretch.
    AnimationCurve line({{0, 0, 1, 1}, {2, 2, 1, 1}});
    // With the tangents scaled by the stretch of 2 this is 0.5; unscaled it would be 0.40625. The
    // midpoint would not tell the two apart, as the tangents cancel there.
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 1.5f);

    // An infinite tangent on either side holds the value until the next key.
    AnimationCurve stepOut({{0, 0, 0, kInfinity}, {1, 1, 0, 0}});
    // The hold ends exactly at the second key, whose own value of 1 counts from its time on. The
    // sign of the infinity makes no difference.
    AnimationCurve stepIn({{0, 0, 0, 0}, {1, 1, -kInfinity, 0}});
    EXPECT_FLOAT_EQ(stepOut.Evaluate(0.99f), 0);
    EXPECT_FLOAT_EQ(stepIn.Evaluate(0.5f), 0);
    EXPECT_FLOAT_EQ(stepIn.Evaluate(1), 1);

    AnimationCurve unsorted({{2, 1, 0, 0}, {0, 0, 0, 0}});
    // The keys were given latest first, so the curve has to sort them by time.
    EXPECT_FLOAT_EQ(unsorted.Keys().front().time, 0);
    EXPECT_FLOAT_EQ(unsorted.Evaluate(1), 0.5f);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0);
}

TEST(EasingTest, ACurveIsLaidOverTheTweensDurationFromTimeZeroToItsLastKey) {
    const Easing line = Easing::Curve(AnimationCurve({{0, 0, 0.5f, 0.5f}, {2, 1, 0.5f, 0.5f}}));
    // The last key is at time 2, so a share of 0.5 reads the curve at time 1.
    EXPECT_FLOAT_EQ(line.Apply(0.5f), 0.5f);
    // Before a first key that comes after time 0 the curve holds its value.
    const Easing late = Easing::Curve(AnimationCurve({{1, 0, 0, 0}, {2, 1, 0, 0}}));
    EXPECT_FLOAT_EQ(late.Apply(0.25f), 0);
    // Time runs from 0 and not from the first key: 0.75 of 2 is 1.5, midway between the keys. A
    // share of 0.25 is time 0.5, still before the first.
    EXPECT_FLOAT_EQ(late.Apply(0.75f), 0.5f);
    // No time span: the curve's end value from the start.
    const Easing instant = Easing::Curve(AnimationCurve({{0, 0, 0, 0}, {0, 1, 0, 0}}));
    EXPECT_FLOAT_EQ(instant.Apply(0), 1);
    EXPECT_FLOAT_EQ(Easing::Curve({}).Apply(0.5f), 0);
}

struct Eased : engine::Behaviour {
    AnimationCurve curve;
};

struct CurveFieldTest : ::testing::Test {
    testing_support::TestWorld t;
    // Registered before a scene is loaded, since Load names the component and its field in JSON.
    CurveFieldTest() { t.world.Registry().Register<Eased>("Eased").Field("curve", &Eased::curve); }

    // Each call adds another scene and loads the last index, so a test may call it in a loop
    // without getting the first scene again.
    Eased& Load(const json& curve) {
        t.world.Scenes().AddScene(
            {"s",
             {},
             json{{"objects",
                   {{{"name", "Bar"}, {"components", {{{"type", "Eased"}, {"curve", curve}}}}}}}}});
        t.world.Scenes().LoadScene(t.world.Scenes().SceneCount() - 1);
        t.world.Step(0.016f);
        return *t.world.Objects().Find("Bar")->GetComponent<Eased>();
    }
};

TEST_F(CurveFieldTest, SceneFilesSetCurvesAndCopiesKeepThem) {
    // JSON has no number for infinity, so it is written as text. A tangent that is left out counts
    // as 0, as the expected keys show.
    Eased& eased = Load(json::array({
        {{"time", 0}, {"value", 0}, {"outTangent", "Infinity"}},
        {{"time", 1.5}, {"value", 1}, {"inTangent", 2}, {"outTangent", "-Infinity"}},
    }));
    EXPECT_TRUE(t.log->Lines().empty());
    const AnimationCurve expected({{0, 0, 0, kInfinity}, {1.5f, 1, 2, -kInfinity}});
    EXPECT_EQ(eased.curve, expected);
    auto& copy = t.world.Instantiate(eased.Owner());
    EXPECT_EQ(copy.GetComponent<Eased>()->curve, expected);
}

TEST_F(CurveFieldTest, AKeyThatDoesNotFitLeavesTheCurveEmptyWithAWarning) {
    // In turn: an object in place of the list, a key without a time, a value given as text, a
    // tangent of an unknown word and a key that is a bare number.
    const json bad[] = {
        json{{"time", 0}, {"value", 0}},
        json::array({{{"value", 1}}}),
        json::array({{{"time", 0}, {"value", "1"}}}),
        json::array({{{"time", 0}, {"value", 1}, {"inTangent", "steep"}}}),
        json::array({3}),
    };
    for (const json& curve : bad) {
        SCOPED_TRACE(curve.dump());
        // The text looked for is the same in each case, so an older warning would otherwise
        // satisfy the check.
        t.log->Clear();
        EXPECT_TRUE(Load(curve).curve.Empty());
        EXPECT_TRUE(t.log->Contains("Eased.curve: ")) << curve.dump();
    }
}

}  // namespace
