#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/Text.h"

#include <string>

namespace game {

// The race fail panel: the rivals' level as two numbers, the second in red
// three below the first, both lowered by three for every rewarded restart.
class RaceFailUIHandler : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<RaceFailUIHandler>& type);

    // The panel's text for the player's start levels and the restarts so far.
    static std::string EnemyLevelText(float startLevel, float nonButtonStartLevel, float restarts);

    engine::Ref<engine::Text> levelText;

    void Start() override;
};

}  // namespace game
