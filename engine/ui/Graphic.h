#pragma once

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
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

// The fields every kind of graphic shares, for the Describe of each kind.
template <class T>
void DescribeGraphic(ComponentTypeBuilder<T>& type) {
    type.Field("rect", &Graphic::rect)
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine
