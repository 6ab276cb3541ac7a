/*
 * Boots the game in three steps: Awake reads the level table switch, Start brings up the push
 * service, and half a second later SplashHandle loads the scene picked for the stored level. The
 * switch must be read before the routing, because Routing() passes ablevelno on and would
 * otherwise use its initial 0.
 */
#include "game/state/SplashManager.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/ServiceRegistry.h"
#include "game/state/BuildSettings.h"
#include "game/state/DeviceCulture.h"
#include "game/state/RemoteConfig.h"
#include "game/state/RemoteSettings.h"
#include "platform/PushNotifications.h"

namespace game {

void SplashManager::Describe(engine::ComponentTypeBuilder<SplashManager>& type) {
    type.Field("levelCount", &SplashManager::levelCount)
        .Field("levelCountB", &SplashManager::levelCountB)
        .Field("levelNos", &SplashManager::levelNos)
        .Field("levelNosB", &SplashManager::levelNosB)
        .Operation("SplashHandle", &SplashManager::SplashHandle);
}

void SplashManager::Awake() {
    ablevelno =
        remote::kAbLevel.Read(VelmoraSDK::RemoteConfig::Of(World()), DeviceCulture(World()));
}

void SplashManager::Start() {
    auto& services = World().Services();
    services.Get<platform::PushNotifications>().Initialize(services.Get<BuildSettings>().pushAppId);
    // The text matches the operation name registered in Describe; rename both together.
    Invoke("SplashHandle", 0.5f);
}

void SplashManager::SplashHandle() {
    auto& scenes = World().Scenes();
    scenes.LoadScene(
        Routing().RouteToStoredLevel(World().Services().Get<platform::PreferenceStore>(),
                                     scenes.SceneCount(), World().Log("game").get()));
}

}  // namespace game
