#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

// An interface element that is drawn, and that the pointer can hit when it is
// a raycast target below an active canvas.
class Graphic : public Behaviour {
public:
    // Where it is on the screen, whatever its parents.
    Rect rect;
    Color color = Color::White();
    bool raycastTarget = true;
};

}  // namespace engine
