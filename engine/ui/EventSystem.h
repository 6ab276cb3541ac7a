#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"

#include <vector>

namespace engine {

class Engine;
class SceneObject;
class Selectable;

struct RaycastResult {
    SceneObject* object = nullptr;
    int layer = 0;
};

struct PointerEventData {
    Vector2 position;
};

// Finds the interface objects under a screen point and delivers pointer
// presses and clicks.
class EventSystem {
public:
    explicit EventSystem(Engine& world) : world_(world) {}
    // The input phase of a frame: a press goes to the topmost hit object; a
    // release over what was pressed clicks it.
    void Process();
    // Every raycast target under the point below an active, enabled canvas,
    // topmost first: higher canvas sorting order first, then later in the
    // hierarchy first.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) const;

private:
    SceneObject* TopmostAt(Vector2 screenPoint) const;

    Engine& world_;
    Ref<Selectable> pressed_;
};

}  // namespace engine
