#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "game/scenery/LivingCopies.h"

namespace game {

// Bursts gears out of its place: copies of the gear template that jump to a
// random spot within 1.25 units and punch their scale on the way, once before
// the first frame and at every ExplodeGears. Nothing removes the gears, so no
// more than `maxAlive` of them live; a burst makes only those that fit.
class GearExploder : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<GearExploder>& type);

    engine::Ref<engine::SceneObject> gearPrefab;
    int explosionCount = 10;
    int maxAlive = 30;

    void Start() override;
    void ExplodeGears();

private:
    LivingCopies gears_;
    bool warnedNoGear_ = false;
    bool warnedFull_ = false;
};

}  // namespace game
