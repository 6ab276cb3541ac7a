#pragma once

#include "game/services/analytics/MonitoringUtils.h"

#include <optional>

namespace VelmoraSDK {

// The performance samples: one frame rate every `_period` seconds of game
// time, with the SDK level it was taken at, into the world's log of them.
// Knows no world: the core hands it each frame's clocks.
class Monitoring {
public:
    float _nextActionTime = 0;
    float _period = 2.0f;
    float _fps = 0;

    // One frame that lasted `unscaledDelta` seconds, at `gameTime`. A late
    // start takes one sample a frame until it has caught up.
    void Frame(float unscaledDelta, double gameTime, MonitoringUtils& log);
};

}  // namespace VelmoraSDK
