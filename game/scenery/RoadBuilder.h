#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"

namespace engine {
class SplineFollower;
}

namespace game {

// Lays the road's money: copies of moneyPref, each made at the template's
// world position and rotation under this object and placed along the road by
// its own follower. Before the first frame, 198 copies from 1.3 % to 99.8 % of
// the road's length, 0.5 % apart; then BuildTheRoad, on the game clock, 50
// more, each left 2 s where the template's own settings put it before it
// moves to its distance, 0.013 + 0.01 i units from the road's start. The
// copies are not kept: they live with the scene or until the gameplay
// collects them. A template without a follower is logged and copied anyway.
class RoadBuilder : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<RoadBuilder>& type);

    engine::Ref<engine::SceneObject> moneyPref;

    void Start() override;
    engine::Routine BuildTheRoad();

private:
    // The copy's follower, or none (without a template, no copy is made).
    engine::SplineFollower* Copy();

    bool warned_ = false;
};

}  // namespace game
