/*
 * Turns frame durations into frame rates and logs one whenever a sample is due.
 */
#include "game/services/analytics/Monitoring.h"

#include <cmath>

namespace VelmoraSDK {

void Monitoring::Frame(float unscaledDelta, double gameTime, MonitoringUtils& log) {
    _fps = 1.0f / unscaledDelta;
    // A zero delta gives infinity; that frame is skipped and the due time stays.
    if (!std::isfinite(_fps)) return;
    if (gameTime > _nextActionTime) {
        _nextActionTime += _period;
        // One decimal, ties to even.
        log.AddSample(std::nearbyint(double(_fps) * 10.0) / 10.0);
    }
}

}  // namespace VelmoraSDK
