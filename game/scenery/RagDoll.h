#pragma once

#include "engine/Behaviour.h"

namespace game {

// A figure whose animation controller stops after a random 1 to 4 s, so that
// it falls limp where it stands.
class RagDoll : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<RagDoll>& type);

    float time = 0;
    float counter = 0;

    void Start() override;
    void Update() override;

private:
    bool warnedNoAnimator_ = false;
};

}  // namespace game
