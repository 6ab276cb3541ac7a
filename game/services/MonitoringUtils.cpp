/*
 * Fetches the one instance from the current engine's services, creating it on first use.
 */
#include "game/services/MonitoringUtils.h"

#include "engine/Engine.h"

namespace VelmoraSDK {

MonitoringUtils& MonitoringUtils::GetInstance() {
    return engine::Engine::Current().Services().GetOrCreate<MonitoringUtils>();
}

}  // namespace VelmoraSDK
