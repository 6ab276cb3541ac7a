#pragma once

#include "engine/Behaviour.h"

namespace game {

// A key-driven test of the car's pop: once K is pressed the object swells to
// about 1.25 and shrinks to nothing, where it stays.
class CarScalerTest : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<CarScalerTest>& type);

    float currentScale = 1;
    bool growing = true;
    bool go = false;

    void Update() override;
    void UpdateScale();
};

}  // namespace game
