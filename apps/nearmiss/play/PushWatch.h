#pragma once

#include "apps/nearmiss/common/RunWatcher.h"
#include "apps/nearmiss/play/PlayReport.h"
#include "engine/Connection.h"

namespace engine {
class Engine;
}

namespace cli {

// Turns what the push manager announces into `play`'s push lines and
// counts: each permission prompt the player saw, the permission that
// follows, every opening of the game through a notification and every
// change of the device's subscription; the permission the run ends with, as
// the push service holds it. A frame's prompts are shown after the frame's
// other lines and the player's answer to it.
class PushWatch final : public RunWatcher {
public:
    PushWatch(engine::Engine& world, PlayReport& report, PlaySummary& summary);

    void PlayerMoved() override;
    void Closed() override;

private:
    engine::Engine& world_;
    PlayReport& report_;
    PlaySummary& summary_;
    int heldPrompts_ = 0;
    engine::Connection prompted_;
    engine::Connection permission_;
    engine::Connection opened_;
    engine::Connection subscription_;
};

}  // namespace cli
