#pragma once

#include "engine/components/Renderer.h"

namespace engine {

// A trail behind a moving object; emitting pauses it without hiding what was drawn.
class TrailRenderer : public Renderer {
public:
    static void Describe(ComponentTypeBuilder<TrailRenderer>& type);

    bool emitting = true;
    // Times the drawn trail was wiped.
    int clearCount = 0;

    void Clear() { ++clearCount; }
};

}  // namespace engine
