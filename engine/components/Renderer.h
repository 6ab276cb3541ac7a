#pragma once

#include "engine/Component.h"

namespace engine {

// Whether an object is drawn.
class Renderer : public Component {
public:
    static void Describe(ComponentTypeBuilder<Renderer>& type);

    bool enabled = true;
};

}  // namespace engine
