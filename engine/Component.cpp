/*
 * Forwards both lookups to the owner, so the component must be attached first.
 */
#include "engine/Component.h"

#include "engine/SceneObject.h"

namespace engine {

engine::Transform& Component::Transform() const { return owner_->Transform(); }

Engine& Component::World() const { return owner_->World(); }

}  // namespace engine
