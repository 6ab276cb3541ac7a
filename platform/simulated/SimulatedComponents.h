#pragma once

namespace engine {
class ComponentRegistry;
}

namespace platform {

// The simulated kits' components, under the type names scenes give them.
void RegisterSimulatedComponents(engine::ComponentRegistry& registry);

}  // namespace platform
