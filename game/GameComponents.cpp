#include "game/GameComponents.h"

#include "engine/ComponentRegistry.h"
#include "game/state/SplashManager.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
    registry.Register<SplashManager>("SplashManager");
}

}  // namespace game
