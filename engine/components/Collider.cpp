/*
 * Exposes a collider's enabled and trigger flags by name through its type description.
 */
#include "engine/components/Collider.h"

#include "engine/ComponentRegistry.h"

namespace engine {

void Collider::Describe(ComponentTypeBuilder<Collider>& type) {
    type.Field("enabled", &Collider::enabled).Field("isTrigger", &Collider::isTrigger);
}

}  // namespace engine
