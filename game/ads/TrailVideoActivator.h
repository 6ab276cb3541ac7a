#pragma once

#include "engine/Behaviour.h"

namespace game {

// A keyboard switch for staging ad footage: holding U switches on the active
// trails under its object, once; nothing switches them off again.
class TrailVideoActivator : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<TrailVideoActivator>& type);

    bool isActivated = false;

    void Update() override;
};

}  // namespace game
