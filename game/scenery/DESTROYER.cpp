/*
 * Destroys the object owning each collider that enters, not this one.
 */
#include "game/scenery/DESTROYER.h"

#include "engine/Engine.h"
#include "engine/components/Collider.h"

namespace game {

void DESTROYER::OnTriggerEnter(engine::Collider& other) { World().Destroy(other.Owner()); }

}  // namespace game
