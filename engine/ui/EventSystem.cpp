#include "engine/ui/EventSystem.h"

namespace engine {

void EventSystem::Process() {}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2) const { return {}; }

}  // namespace engine
