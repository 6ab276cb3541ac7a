/*
 * Presses K for a single frame and follows the car's scale through one swell and shrink. The scale
 * is recorded after every step and compared as a whole series, so both the speeds and the frame of
 * the turn are pinned down.
 */
#include "engine/InputState.h"
#include "engine/SceneObject.h"
#include "game/scenery/CarScalerTest.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

TEST(CarScalerTestTest, IdleUntilKThenSwellsAndShrinksToNothingEvenWithKReleased) {
    testing_support::TestWorld t;
    engine::SceneObject& car = t.world.CreateObject("Car");
    car.Transform().SetLocalScale({3, 3, 3});
    auto& scaler = car.AddComponent<CarScalerTest>();
    for (int i = 0; i < 5; ++i) t.world.Step(0.05f);
    EXPECT_EQ(car.Transform().LocalScale(), (engine::Vector3{3, 3, 3}));
    EXPECT_FALSE(scaler.go);

    t.world.Input().PressKey(engine::KeyCode::K);
    t.world.Step(0.05f);
    t.world.Input().ReleaseKey(engine::KeyCode::K);
    std::vector<float> scales{car.Transform().LocalScale().x};
    for (int i = 0; i < 8; ++i) {
        t.world.Step(0.05f);
        scales.push_back(car.Transform().LocalScale().x);
    }
    // +4 × Δt while below 1.25; a frame to turn; −9 × Δt down to 0, not below.
    const std::vector<float> expected{1.2f, 1.4f, 1.4f, 0.95f, 0.5f, 0.05f, 0, 0, 0};
    // The first value is 1.2, not something near 3, so the effect does not start from the car's
    // own scale. 1.2 is still below 1.25 and grows to 1.4; later 0.05 - 0.45 would be negative and
    // is held at 0.
    ASSERT_EQ(scales.size(), expected.size());
    for (std::size_t i = 0; i < scales.size(); ++i) EXPECT_NEAR(scales[i], expected[i], 1e-5f) << i;
    EXPECT_EQ(car.Transform().LocalScale().y, 0);
    EXPECT_GE(scaler.currentScale, 0);
}

}  // namespace
}  // namespace game
