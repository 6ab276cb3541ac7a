#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class SceneObject;

// The shape physics would use; a trigger reports overlaps instead of colliding.
class Collider : public Component {
public:
    static void Describe(ComponentTypeBuilder<Collider>& type);

    bool enabled = true;
    bool isTrigger = false;
};

// What a behaviour learns of a collision: the other object and its collider,
// and their relative velocity as this object sees it.
struct Collision {
    SceneObject& gameObject;
    Collider& collider;
    Vector3 relativeVelocity;
};

}  // namespace engine
