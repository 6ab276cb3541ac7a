#pragma once

#include "engine/Component.h"

namespace engine {

// Whether an object is drawn.
class Renderer : public Component {
public:
    bool enabled = true;
};

}  // namespace engine
