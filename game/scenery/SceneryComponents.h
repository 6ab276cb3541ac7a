#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// The level scenery's behaviours, by the names the scenes use. They draw from
// the world's generator in a fixed order, so a seed repeats a crowd, and hold
// the copies they make under `maxAlive`. What they reach: the character kit as
// components on the person templates (platform/CharacterKit.h), hits and
// triggers through engine::Physics (relativeVelocity, the other's tag), a
// press as OnMouseDown (InputState::PressPointerOn), the 3D text as
// engine::TextMesh.
void RegisterSceneryComponents(engine::ComponentRegistry& registry);

}  // namespace game
