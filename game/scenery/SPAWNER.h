#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "game/scenery/LivingCopies.h"

#include <vector>

namespace game {

// Sends out walking people from the spawner's place, one every 1 to 3 s, each
// a copy of one of eight templates (0-3 female, 4-7 male) dressed by the
// character kit. People are removed by a DESTROYER volume or the scene's end;
// while `maxAlive` of them live, the next one waits for a place.
class SPAWNER : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<SPAWNER>& type);

    static constexpr int kTemplates = 8;

    std::vector<engine::Ref<engine::SceneObject>> characters;
    float randomTime = 0;
    float timeCounter = 0;
    // Degrees.
    float deviation = 0;
    int coin = 0;
    int maxAlive = 24;

    void Update() override;

private:
    void Spawn();
    const engine::SceneObject* Template();
    void Dress(engine::SceneObject& person, bool female);

    LivingCopies people_;
    bool warnedTemplate_ = false;
    bool warnedKit_ = false;
};

}  // namespace game
