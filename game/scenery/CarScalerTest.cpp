/*
 * Update drives a one-way sequence: a press of K latches go, growing chooses between the swelling
 * and shrinking branches, and UpdateScale applies currentScale uniformly. Nothing here resets
 * either flag, so it plays once.
 */
#include "game/scenery/CarScalerTest.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/InputState.h"
#include "engine/Time.h"
#include "engine/Transform.h"

#include <algorithm>

namespace game {

void CarScalerTest::Describe(engine::ComponentTypeBuilder<CarScalerTest>& type) {
    type.Field("currentScale", &CarScalerTest::currentScale)
        .Field("growing", &CarScalerTest::growing)
        .Field("go", &CarScalerTest::go)
        .Operation("UpdateScale", &CarScalerTest::UpdateScale);
}

void CarScalerTest::Update() {
    if (World().Input().GetKey(engine::KeyCode::K)) {
        go = true;
    } else if (!go) {
        return;
    }
    const float dt = World().Time().DeltaTime();
    if (growing) {
        if (currentScale < 1.25f) {
            // The limit is tested before the step, so the peak can pass it: at 0.02 s a frame,
            // 1.24 still grows to 1.32.
            currentScale += 4 * dt;
        } else {
            growing = false;
        }
    } else {
        // A long frame would overshoot below nothing.
        currentScale = currentScale > 0 ? std::max(currentScale - 9 * dt, 0.0f) : 0;
    }
    UpdateScale();
}

void CarScalerTest::UpdateScale() {
    Transform().SetLocalScale(engine::Vector3::One() * currentScale);
}

}  // namespace game
