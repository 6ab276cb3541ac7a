#include "game/services/VelmoraCallbacks.h"

#include "engine/Engine.h"

namespace VelmoraSDK {

VelmoraCallbacks& VelmoraCallbacks::Of(engine::Engine& world) {
    return world.Services().GetOrCreate<VelmoraCallbacks>();
}

}  // namespace VelmoraSDK
