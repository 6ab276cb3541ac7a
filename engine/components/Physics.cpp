/*
 * Delivers contacts and pointer presses to behaviours by direct calls, with no simulation behind
 * them. The public calls choose enter or exit and pass to Contact for solid pairs or Overlap for
 * triggers. Both check the two colliders before any callback runs, so a refused contact reaches
 * neither side.
 */
#include "engine/components/Physics.h"

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/InputState.h"
#include "engine/SceneObject.h"
#include "engine/components/Collider.h"

namespace engine {

namespace {

// Picks the first enabled collider, which alone decides whether the object counts as solid or
// trigger. An inactive object has none.
Collider* EnabledCollider(const SceneObject& object) {
    for (Collider* collider : object.GetComponents<Collider>()) {
        if (collider->enabled && object.ActiveInHierarchy()) return collider;
    }
    return nullptr;
}

template <class Call>
void Deliver(SceneObject& object, const char* phase, Call call) {
    for (Behaviour* behaviour : object.GetComponents<Behaviour>()) {
        // Checked just before each call, since an earlier handler may have disabled or destroyed a
        // later behaviour.
        if (!behaviour->IsActiveAndEnabled() || behaviour->IsDestroyPending()) continue;
        object.World().Guard(*behaviour, phase, [&] { call(*behaviour); });
    }
}

bool Contact(SceneObject& a, SceneObject& b, Vector3 relativeVelocity, bool enter) {
    Collider* ca = EnabledCollider(a);
    Collider* cb = EnabledCollider(b);
    if (!ca || !cb || ca->isTrigger || cb->isTrigger) return false;
    const char* phase = enter ? "OnCollisionEnter" : "OnCollisionExit";
    // With a relative velocity of (3, 0, 0), `a` is told 3 and `b` is told -3 along x.
    const Collision forA{b, *cb, relativeVelocity};
    const Collision forB{a, *ca, -relativeVelocity};
    Deliver(a, phase,
            [&](Behaviour& h) { enter ? h.OnCollisionEnter(forA) : h.OnCollisionExit(forA); });
    Deliver(b, phase,
            [&](Behaviour& h) { enter ? h.OnCollisionEnter(forB) : h.OnCollisionExit(forB); });
    // True means the colliders qualified, even if no behaviour was there to hear it.
    return true;
}

bool Overlap(SceneObject& trigger, SceneObject& other, bool enter) {
    Collider* ct = EnabledCollider(trigger);
    Collider* co = EnabledCollider(other);
    // Either object may hold the trigger, whatever the parameter names say; two solid colliders
    // are refused.
    if (!ct || !co || (!ct->isTrigger && !co->isTrigger)) return false;
    const char* phase = enter ? "OnTriggerEnter" : "OnTriggerExit";
    Deliver(trigger, phase,
            [&](Behaviour& h) { enter ? h.OnTriggerEnter(*co) : h.OnTriggerExit(*co); });
    Deliver(other, phase,
            [&](Behaviour& h) { enter ? h.OnTriggerEnter(*ct) : h.OnTriggerExit(*ct); });
    return true;
}

}  // namespace

bool Physics::Collide(SceneObject& a, SceneObject& b, Vector3 relativeVelocity) {
    return Contact(a, b, relativeVelocity, true);
}

bool Physics::Separate(SceneObject& a, SceneObject& b) { return Contact(a, b, {}, false); }

bool Physics::Trigger(SceneObject& trigger, SceneObject& other) {
    return Overlap(trigger, other, true);
}

bool Physics::Untrigger(SceneObject& trigger, SceneObject& other) {
    return Overlap(trigger, other, false);
}

void Physics::DeliverPointerPress(Engine& world) {
    SceneObject* pressed = world.Input().PressedObject();
    // A press on nothing, or on an object about to be destroyed, is dropped.
    if (!pressed || pressed->IsDestroyPending() || !EnabledCollider(*pressed)) return;
    Deliver(*pressed, "OnMouseDown", [](Behaviour& h) { h.OnMouseDown(); });
}

}  // namespace engine
