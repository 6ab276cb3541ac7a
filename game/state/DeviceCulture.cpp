/*
 * Picks the culture for device-dependent text; callers get a reference to the registered service,
 * not a copy.
 */
#include "game/state/DeviceCulture.h"

#include "engine/Engine.h"
#include "engine/ServiceRegistry.h"

namespace game {

const platform::Culture& DeviceCulture(engine::Engine& world) {
    const auto* culture = world.Services().Find<platform::Culture>();
    return culture ? *culture : platform::Culture::Invariant();
}

}  // namespace game
