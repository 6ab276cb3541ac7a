#pragma once

#include "engine/Behaviour.h"

namespace game {

// A damage source for breakable props: each hit takes `Damage` from the
// prop's health, and the source is spent on any collision.
class BulletsDamage : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<BulletsDamage>& type);

    int Damage = 34;

    void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace game
