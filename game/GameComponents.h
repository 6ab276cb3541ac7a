#pragma once

namespace engine {
class Engine;
}

namespace game {

// Registers every behaviour of the game with the world, with the fields
// scene files may set and the operations that can be invoked by name, and
// names the ad facade among the SDKs the world links, where the analytics
// records find its version. After the host has provided its services.
void RegisterGameComponents(engine::Engine& world);

}  // namespace game
