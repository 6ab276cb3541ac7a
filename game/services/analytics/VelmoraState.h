#pragma once

#include "game/services/analytics/MonitoringUtils.h"
#include "game/services/analytics/VelmoraCallbacks.h"
#include "game/services/analytics/records/InternalConfig.h"

namespace engine {
class Engine;
}

namespace VelmoraSDK {

// The analytics SDK's shared state in one world: the SDK's own settings,
// the performance log with the SDK's level, and the start-up's callbacks.
// Behaviours reach it through their world; the static GetInstance forms the
// game calls are shims over the current world's. The remote and ad settings
// the open answer fills are the game's (RemoteConfig::Of, AdConfig::Of).
struct VelmoraState {
    // Its page addresses from the build settings, when the world has them.
    InternalConfig internalConfig;
    MonitoringUtils monitoring;
    VelmoraCallbacks callbacks;

    static VelmoraState& Of(engine::Engine& world);
};

}  // namespace VelmoraSDK
