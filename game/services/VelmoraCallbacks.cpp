/*
 * Finds the callbacks kept in a world's VelmoraState, returned by reference.
 */
#include "game/services/VelmoraCallbacks.h"

#include "game/services/VelmoraState.h"

namespace VelmoraSDK {

VelmoraCallbacks& VelmoraCallbacks::Of(engine::Engine& world) {
    return VelmoraState::Of(world).callbacks;
}

}  // namespace VelmoraSDK
