/*
 * Sleeps at the end of a frame by however far game time has outrun real time since the core's open
 * request was first seen waiting: 0.6 s of game time passed in 0.1 s of real time gives a pause of
 * 0.5 s.
 */
#include "apps/nearmiss/play/ServiceWaitPacer.h"

#include "engine/Engine.h"
#include "engine/Time.h"
#include "game/services/analytics/VelmoraCore.h"

#include <algorithm>
#include <thread>

namespace cli {

void ServiceWaitPacer::FrameEnded() {
    const auto* core = VelmoraSDK::VelmoraCore::Instance();
    if (!core || !core->openRequestWaiting) {
        waiting_ = false;
        return;
    }
    const double game = world_.Time().UnscaledTime();
    if (!waiting_) {
        waiting_ = true;
        realSince_ = Clock::now();
        gameSince_ = game;
    }
    const double real = std::chrono::duration<double>(Clock::now() - realSince_).count();
    const double ahead = (game - gameSince_) - real;
    // The allowance covers the whole run: waited_ is not reset when a wait ends, so earlier waits
    // shorten what later ones may sleep.
    const double left = kMostRealWait - waited_;
    if (ahead <= 0 || left <= 0) return;
    const double pause = std::min(ahead, left);
    std::this_thread::sleep_for(std::chrono::duration<double>(pause));
    waited_ += pause;
}

}  // namespace cli
