#pragma once

#include "engine/Behaviour.h"

namespace game {

// A trigger volume that removes whatever enters it, the whole object of the
// collider that came in (the crowd's people at the end of their walk).
class DESTROYER : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
