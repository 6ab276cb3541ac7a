/*
 * Fetches the callback set from the world's VelmoraState, so callers share one.
 */
#include "game/services/analytics/VelmoraCallbacks.h"

#include "game/services/analytics/VelmoraState.h"

namespace VelmoraSDK {

VelmoraCallbacks& VelmoraCallbacks::Of(engine::Engine& world) {
    return VelmoraState::Of(world).callbacks;
}

}  // namespace VelmoraSDK
