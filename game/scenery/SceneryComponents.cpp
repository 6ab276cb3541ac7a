#include "game/scenery/SceneryComponents.h"

#include "engine/ComponentRegistry.h"

namespace game {

void RegisterSceneryComponents(engine::ComponentRegistry& registry) { (void)registry; }

}  // namespace game
