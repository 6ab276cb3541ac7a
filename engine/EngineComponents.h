#pragma once

namespace engine {

class ComponentRegistry;

// Registers the engine's own component types (interface, audio, effects, ...)
// so that scene files can use them.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
