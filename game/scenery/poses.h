#pragma once

#include "engine/Behaviour.h"

namespace game {

// A figure striking one of the animation controller's twelve poses: the
// scene's `pose`, or a random one of the first eleven when the scene's is
// out of range.
class poses : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<poses>& type);

    // 1 to 12.
    int pose = 0;

    void Start() override;
};

}  // namespace game
