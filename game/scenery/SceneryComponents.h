#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// The level scenery's behaviours, by the names the scenes use.
void RegisterSceneryComponents(engine::ComponentRegistry& registry);

}  // namespace game
