#pragma once

namespace engine {

class Engine;

// The render phase of a frame: the main camera's image effects.
void RenderFrame(Engine& world);

}  // namespace engine
