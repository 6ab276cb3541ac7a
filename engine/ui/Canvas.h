#pragma once

#include "engine/Behaviour.h"

namespace engine {

// The root of a tree of interface elements. Elements of a canvas with a higher
// sorting order are drawn, and hit, above those of a lower one.
class Canvas : public Behaviour {
public:
    static void Describe(ComponentTypeBuilder<Canvas>& type);

    int sortingOrder = 0;
};

}  // namespace engine
