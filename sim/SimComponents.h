#pragma once

namespace engine {
class ComponentRegistry;
}

namespace sim {

// Registers the stand-ins a headless run plays the levels with.
void RegisterSimComponents(engine::ComponentRegistry& registry);

}  // namespace sim
