#pragma once

#include "engine/Math.h"

#include <vector>

namespace engine {

class Engine;
class SceneObject;

struct RaycastResult {
    SceneObject* object = nullptr;
    int layer = 0;
};

struct PointerEventData {
    Vector2 position;
};

// Finds the interface objects under a screen point and delivers pointer presses.
class EventSystem {
public:
    explicit EventSystem(Engine& world) : world_(world) {}
    // The input phase of a frame.
    void Process();
    std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) const;

private:
    Engine& world_;
};

}  // namespace engine
