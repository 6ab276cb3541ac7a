#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers every behaviour of the game with the fields scene files may set
// and the operations that can be invoked by name.
void RegisterGameComponents(engine::ComponentRegistry& registry);

}  // namespace game
