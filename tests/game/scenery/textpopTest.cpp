/*
 * Checks a text that rises along its parent's up direction while its label fades, at full and at
 * reduced speed, and once with no parent to follow. Each test builds a Pop, steps the world, and
 * compares the world position and the label's alpha.
 */
#include "engine/SceneObject.h"
#include "game/scenery/textpop.h"

#include "engine/components/TextMesh.h"
#include "support/ExpectNear.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using engine::SceneObject;

// A pop made under a holder turned on its side, so its parent's up is the
// world's −x, with its text on a child.
struct Pop {
    explicit Pop(bool withParent = true) {
        holder.Transform().SetPosition({10, 2, 0});
        holder.Transform().SetEulerAngles({0, 0, 90});
        // An offset that the component must clear to zero as it is added, so the parent has to be
        // settled before that.
        object.Transform().SetLocalPosition({4, 4, 4});
        if (!withParent) object.Transform().SetParent(nullptr, false);
        t.world.CreateObject("Label", &object).AddComponent<engine::TextMesh>().text = "+50";
        pop = &object.AddComponent<textpop>();
    }
    engine::TextMesh& Text() { return *object.GetComponentInChildren<engine::TextMesh>(); }

    testing_support::TestWorld t;
    SceneObject& holder = t.world.CreateObject("Holder");
    SceneObject& object = t.world.CreateObject("Pop", &holder);
    textpop* pop = nullptr;
};

TEST(textpopTest, ItStartsOnItsHolderThenRisesThreeUnitsAndFadesOutOverASecond) {
    Pop p;
    EXPECT_TRUE(p.pop->isActivated);
    EXPECT_EQ(p.object.Transform().LocalPosition(), engine::Vector3::Zero());

    // Half a second at three units a second is 1.5 along the world's −x, from 10 to 8.5, with half
    // the alpha gone.
    p.t.world.Step(0.5f);
    testing_support::ExpectNear(p.object.Transform().Position(), {8.5f, 2, 0});
    EXPECT_FLOAT_EQ(p.Text().Alpha(), 0.5f);
    p.t.world.Step(0.5f);
    testing_support::ExpectNear(p.object.Transform().Position(), {7, 2, 0});
    EXPECT_EQ(p.Text().Alpha(), 0);

    // Time beyond the first second moves it no further.
    p.t.world.Step(0.5f);
    testing_support::ExpectNear(p.object.Transform().Position(), {7, 2, 0});
}

TEST(textpopTest, ItsSpeedScalesTheRiseAndTheFade) {
    Pop p;
    p.pop->speed = 0.5f;
    // One second at half speed equals half a second at full speed, hence 8.5 and 0.5 again.
    p.t.Run(1.0, 0.125f);
    testing_support::ExpectNear(p.object.Transform().Position(), {8.5f, 2, 0});
    EXPECT_FLOAT_EQ(p.Text().Alpha(), 0.5f);
}

TEST(textpopTest, WithoutAHolderItStaysAsItIsAndSaysSoOnce) {
    Pop p(false);
    p.t.Run(1.0, 0.125f);
    // The offset is still cleared, but there is no rise or fade, and eight frames log one line.
    testing_support::ExpectNear(p.object.Transform().Position(), {0, 0, 0});
    EXPECT_EQ(p.Text().Alpha(), 1);
    EXPECT_EQ(p.t.log->Count("textpop"), 1);
}

}  // namespace
}  // namespace game
