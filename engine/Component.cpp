#include "engine/Component.h"

#include "engine/SceneObject.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }

Engine& Component::World() const { return owner_->World(); }

}  // namespace engine
