#pragma once

#include "engine/Behaviour.h"
#include "game/state/LevelSequence.h"

namespace game {

// The boot scene's router: starts the push service, then loads the scene of
// the stored level.
class SplashManager : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<SplashManager>& type);

    int levelCount = kLevelCount;
    int levelCountB = 3;
    int ablevelno = 0;
    LevelTable levelNos = kLevelNos;
    LevelTable levelNosB = kLevelNosB;

    void Awake() override;
    void Start() override;
    void SplashHandle();

    // The routing rules with this router's own constants.
    LevelRouting Routing() const {
        return {levelCount, levelCountB, ablevelno, levelNos, levelNosB};
    }
};

}  // namespace game
