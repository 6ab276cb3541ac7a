#pragma once

#include "engine/Signal.h"

namespace engine {
class Engine;
}

namespace VelmoraSDK {

// The start-up's three callbacks, one set per world, any number of listeners
// each. The loader listens to all three before it starts the SDK.
struct VelmoraCallbacks {
    engine::Signal<> onInitialized{"onInitialized"};
    // Raised with whether the consent screen must be shown first.
    engine::Signal<bool> onOpen{"onOpen"};
    engine::Signal<> onRemoteConfigLoaded{"onRemoteConfigLoaded"};

    static VelmoraCallbacks& Of(engine::Engine& world);
};

}  // namespace VelmoraSDK
