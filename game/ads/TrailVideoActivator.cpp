/*
 * Polls the key every frame until the first hit, then turns on emission for the trails found at
 * that moment and latches isActivated; a trail added later is not switched on by it.
 */
#include "game/ads/TrailVideoActivator.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/InputState.h"
#include "engine/SceneObject.h"
#include "engine/components/TrailRenderer.h"

namespace game {

void TrailVideoActivator::Describe(engine::ComponentTypeBuilder<TrailVideoActivator>& type) {
    type.Field("isActivated", &TrailVideoActivator::isActivated);
}

void TrailVideoActivator::Update() {
    if (isActivated || !World().Input().GetKey(engine::KeyCode::U)) return;
    for (engine::TrailRenderer* trail : Owner().GetComponentsInChildren<engine::TrailRenderer>())
        trail->emitting = true;
    isActivated = true;
}

}  // namespace game
