/*
 * Advances the clocks by the steps it is given and derives wall time from real time.
 */
#include "engine/Time.h"

#include <cmath>
#include <utility>

namespace engine {

std::int64_t Time::WallClockMilliseconds() const {
    if (wallClockSource_) return wallClockSource_();
    // With base 1000 set at real time 2.0, a real time of 3.5 gives 1000 + 1500 = 2500.
    return wallClockBase_ +
           static_cast<std::int64_t>(std::llround((realtime_ - wallClockSetAt_) * 1000.0));
}

void Time::SetWallClock(std::int64_t millisecondsSinceEpoch) {
    wallClockBase_ = millisecondsSinceEpoch;
    wallClockSetAt_ = realtime_;
    wallClockSource_ = nullptr;
}

void Time::SetWallClockSource(std::function<std::int64_t()> source) {
    wallClockSource_ = std::move(source);
}

void Time::BeginFrame(float dt) {
    // Written as a negation so that NaN becomes 0 too.
    if (!(dt >= 0)) dt = 0;
    ++frameCount_;
    unscaledDeltaTime_ = dt;
    deltaTime_ = dt * timeScale_;
    unscaledTime_ += dt;
    time_ += deltaTime_;
    realtime_ += dt;
}

void Time::PassRealTime(double seconds) {
    if (seconds > 0) realtime_ += seconds;
}

}  // namespace engine
