#pragma once

#include "engine/Behaviour.h"

namespace game {

// A floating text (a reward, a near miss) that rises along its parent's up
// axis and fades out over a second from where it was made.
class textpop : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<textpop>& type);

    bool isActivated = false;
    float remainingTime = 1;
    float speed = 1;

    void Awake() override;
    void Update() override;

private:
    bool warnedNoParent_ = false;
};

}  // namespace game
