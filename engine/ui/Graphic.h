#pragma once

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

// An interface element that is drawn, and that the pointer can hit when it is
// a raycast target below an active canvas. Interface objects are placed in
// screen pixels: a canvas at the origin, each element where its parents put it.
class Graphic : public Behaviour {
public:
    // The element's area around its object, in the object's own units: moving
    // or scaling a parent carries its elements. Turns are not followed.
    Rect rect;
    Color color = Color::White();
    bool raycastTarget = true;

    // Where it is on the screen: `rect` scaled by the object's world scale and
    // moved to its world position.
    Rect ScreenRect() const;
};

// The fields every kind of graphic shares, for the Describe of each kind.
template <class T>
void DescribeGraphic(ComponentTypeBuilder<T>& type) {
    type.Field("rect", &Graphic::rect)
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine
