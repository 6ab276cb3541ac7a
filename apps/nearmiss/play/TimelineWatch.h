#pragma once

#include "apps/nearmiss/common/RunWatcher.h"
#include "apps/nearmiss/play/PlayReport.h"

namespace engine {
class Engine;
}

namespace cli {

// Turns what the run tells of the game into `play`'s own timeline and its
// counts: each scene loaded, level left and race ended, each record queued
// and each time away; and shows the frame's lines once it is over, when its
// records are stored, so that a kill loses none that was shown.
class TimelineWatch final : public RunWatcher {
public:
    TimelineWatch(engine::Engine& world, PlayReport& report, PlaySummary& summary)
        : world_(world), report_(report), summary_(summary) {}

    void SceneLoaded(int buildIndex, const std::optional<game::LevelEnding>& left) override;
    void Queued(const VelmoraSDK::VelmoraRequest& request) override;
    void LevelEnded(const game::LevelEnding& ending) override;
    void CameBack(const TimeAway& away) override;
    void FrameEnded() override { report_.EndFrame(); }

private:
    engine::Engine& world_;
    PlayReport& report_;
    PlaySummary& summary_;
};

}  // namespace cli
