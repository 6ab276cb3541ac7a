/*
 * Finds the world's VelmoraState or, on the first call, makes one with the page addresses from the
 * build settings and registers it.
 */
#include "game/services/analytics/VelmoraState.h"

#include "engine/Engine.h"
#include "engine/ServiceRegistry.h"
#include "game/state/BuildSettings.h"

#include <memory>

namespace VelmoraSDK {

VelmoraState& VelmoraState::Of(engine::Engine& world) {
    if (auto* state = world.Services().Find<VelmoraState>()) return *state;
    auto state = std::make_shared<VelmoraState>();
    if (const auto* settings = world.Services().Find<game::BuildSettings>()) {
        state->internalConfig.terms_of_service_url = settings->termsOfServiceUrl;
        state->internalConfig.privacy_policy_url = settings->privacyPolicyUrl;
    }
    // Moving the pointer empties it, so the reference is taken first.
    VelmoraState& made = *state;
    world.Services().Provide(std::move(state));
    return made;
}

}  // namespace VelmoraSDK
