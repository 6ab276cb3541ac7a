#pragma once

#include "apps/nearmiss/play/PlayReport.h"
#include "engine/Connection.h"

namespace platform {
class SimulatedPushNotifications;
}

namespace cli {

// Turns what the push service saw into `play`'s push lines and counts: each
// permission prompt the player saw, the permission that follows, every
// opening of the game through a notification and every change of the
// device's subscription.
class PushWatch {
public:
    PushWatch(platform::SimulatedPushNotifications& push, PlayReport& report, PlaySummary& summary);

    // Looks for a prompt shown since the last frame; the host calls it after every frame.
    void AfterFrame();
    // The permission the run ends with.
    void Finish();

private:
    platform::SimulatedPushNotifications& push_;
    PlayReport& report_;
    PlaySummary& summary_;
    int prompts_ = 0;
    engine::Connection permission_;
    engine::Connection opened_;
    engine::Connection subscription_;
};

}  // namespace cli
