#pragma once

namespace engine {

class Engine;

// The render phase of a frame: the main camera draws a stand-in of the scene
// and runs its image effects over it. Without effects there is no pixel work;
// with rendering off there is none at all, and no camera counts the frame.
void RenderFrame(Engine& world);

}  // namespace engine
