#include "game/GameComponents.h"

#include "engine/ComponentRegistry.h"
#include "game/level/Blur.h"
#include "game/level/UiHandler.h"
#include "game/services/VelmoraCore.h"
#include "game/state/SplashManager.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
    registry.Register<SplashManager>("SplashManager");
    registry.Register<VelmoraSDK::VelmoraCore>("VelmoraCore");
    registry.Register<UiHandler>("UiHandler");
    registry.Register<Blur>("Blur");
}

}  // namespace game
