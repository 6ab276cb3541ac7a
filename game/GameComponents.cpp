#include "game/GameComponents.h"

#include "engine/ComponentRegistry.h"
#include "game/state/SplashManager.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
    registry.Register<SplashManager>("SplashManager")
        .Field("levelCount", &SplashManager::levelCount)
        .Field("levelCountB", &SplashManager::levelCountB)
        .Field("levelNos", &SplashManager::levelNos)
        .Field("levelNosB", &SplashManager::levelNosB)
        .Operation("SplashHandle", &SplashManager::SplashHandle);
}

}  // namespace game
