#pragma once

#include "engine/Math.h"

namespace engine {

class Engine;
class SceneObject;

// Contacts injected by the host, since nothing simulates physics. Each call
// reaches the active, enabled behaviours of both objects and returns whether it
// was delivered.
class Physics {
public:
    // Needs an enabled, solid (non-trigger) collider on each object. `a` sees
    // relativeVelocity, `b` sees it reversed.
    static bool Collide(SceneObject& a, SceneObject& b, Vector3 relativeVelocity = {});
    static bool Separate(SceneObject& a, SceneObject& b);
    // Needs an enabled collider on each object, at least one of them a trigger;
    // each side receives the other's collider.
    static bool Trigger(SceneObject& trigger, SceneObject& other);
    static bool Untrigger(SceneObject& trigger, SceneObject& other);
    // The input phase's press outside the interface: the object the host
    // pressed the pointer on (InputState::PressPointerOn) gets OnMouseDown
    // when it is active and has an enabled collider.
    static void DeliverPointerPress(Engine& world);
};

}  // namespace engine
