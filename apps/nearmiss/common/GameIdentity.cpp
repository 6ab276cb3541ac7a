/*
 * Loads the game's identity, or starts from a default one when none loads, lets the caller change
 * it, and then provides it to the world as a service.
 */
#include "apps/nearmiss/common/GameIdentity.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ServiceRegistry.h"

#include <memory>

namespace cli {

void ProvideIdentity(engine::Engine& world,
                     const std::function<void(VelmoraSDK::VelmoraSettings&)>& adjust) {
    auto identity = std::make_shared<VelmoraSDK::VelmoraSettings>(
        VelmoraSDK::VelmoraSettings::Load(world, *world.Log("Velmora"))
            .value_or(VelmoraSDK::VelmoraSettings{}));
    // Has to precede the move below, which leaves identity null.
    adjust(*identity);
    world.Services().Provide(std::move(identity));
}

}  // namespace cli
