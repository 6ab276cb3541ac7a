/*
 * Moves and fades a text a little each frame until its time runs out, with Awake setting the
 * starting place and time.
 */
#include "game/scenery/textpop.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/components/TextMesh.h"

#include <utility>

namespace game {

void textpop::Describe(engine::ComponentTypeBuilder<textpop>& type) {
    type.Field("isActivated", &textpop::isActivated)
        .Field("remainingTime", &textpop::remainingTime)
        .Field("speed", &textpop::speed);
}

void textpop::Awake() {
    Transform().SetLocalPosition(engine::Vector3::Zero());
    // Replaces whatever time the scene gave.
    remainingTime = 1;
    isActivated = true;
}

void textpop::Update() {
    if (remainingTime <= 0) return;
    // It rises along its holder's up; without one it has no way to go.
    const engine::Transform* parent = Transform().Parent();
    // Returning before the countdown leaves the time unspent, so the rise can still begin if a
    // parent appears.
    if (!parent) {
        if (!std::exchange(warnedNoParent_, true))
            World().Log("scenery")->error(
                "textpop on {}: no parent to rise from; it stays as it is",
                engine::Quote(Owner().name));
        return;
    }
    const float dt = World().Time().DeltaTime();
    remainingTime -= dt;
    if (auto* text = Owner().GetComponentInChildren<engine::TextMesh>())
        text->SetAlpha(text->Alpha() - dt * speed);
    // At speed 1 the second's rise is about 3 units while alpha drops by about 1; speed 2 doubles
    // both.
    Transform().SetPosition(Transform().Position() + parent->Up() * (dt * speed * 3));
}

}  // namespace game
