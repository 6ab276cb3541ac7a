/*
 * Destroys its own object on any collision, without looking at what it hit, and registers Damage
 * as a field.
 */
#include "game/scenery/BulletsDamage.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"

namespace game {

void BulletsDamage::Describe(engine::ComponentTypeBuilder<BulletsDamage>& type) {
    type.Field("Damage", &BulletsDamage::Damage);
}

void BulletsDamage::OnCollisionEnter(const engine::Collision& /*collision*/) {
    World().Destroy(Owner());
}

}  // namespace game
