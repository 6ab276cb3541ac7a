#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"

#include <optional>

namespace game {

// Knocks a cone away when the car hits it: the cone turns to the heading it
// was hit along, then tumbles and jumps to a random spot ahead of it in its
// parent's space. Called by the level graphs.
class ConeFling : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<ConeFling>& type);

    float radius = 2;
    float jumpMin = 1;
    float jumpMax = 2;
    float timeMin = 0.6f;
    float timeMax = 1.2f;

    // Without a cone or a heading to face there is nothing to do.
    void FlingMaker(engine::SceneObject* g, std::optional<engine::Vector3> f);

private:
    bool warned_ = false;
};

}  // namespace game
