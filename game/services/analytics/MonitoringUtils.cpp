/*
 * Reaches the instance through the current engine's VelmoraState, so each caller shares that one.
 */
#include "game/services/analytics/MonitoringUtils.h"

#include "engine/Engine.h"
#include "game/services/analytics/VelmoraState.h"

namespace VelmoraSDK {

MonitoringUtils& MonitoringUtils::GetInstance() {
    return VelmoraState::Of(engine::Engine::Current()).monitoring;
}

}  // namespace VelmoraSDK
