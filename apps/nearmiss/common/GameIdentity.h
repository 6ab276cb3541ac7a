#pragma once

#include "game/services/analytics/VelmoraSettings.h"

#include <functional>

namespace engine {
class Engine;
}

namespace cli {

// The game's identity from its settings, as `adjust` changes it, provided to
// the world before the analytics core wakes.
void ProvideIdentity(engine::Engine& world,
                     const std::function<void(VelmoraSDK::VelmoraSettings&)>& adjust);

}  // namespace cli
