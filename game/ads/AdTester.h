#pragma once

#include "engine/Behaviour.h"

namespace game {

// A test panel's buttons: two rewarded videos through the ad manager, and
// money without a video.
class AdTester : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<AdTester>& type);

    void StartUpgradeLevel();
    // "Money" + 50 by its float text, stored as a float.
    void StartOffer();
    void StartCashIncome();
};

}  // namespace game
