#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/Text.h"

namespace game {

// The race start panel: names the race by the level's tens ("RACE NO.5"),
// and stays away when the race is being replayed after a rewarded restart.
class RaceStartUI : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<RaceStartUI>& type);

    engine::Ref<engine::Text> levelText;

    void Start() override;
    void ContinueButton();
};

}  // namespace game
