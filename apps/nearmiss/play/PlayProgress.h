#pragma once

#include "apps/nearmiss/common/ProgressBar.h"
#include "apps/nearmiss/common/RunWatcher.h"
#include "apps/nearmiss/play/PlayReport.h"

#include <chrono>
#include <ostream>

namespace cli {

class PlayerRun;

// A run's progress line: the levels left so far and how much faster than
// real time the game goes; once the run is over, the game's seconds and the
// machine's it took, in the summary. The machine's count from its making.
class PlayProgress final : public RunWatcher {
public:
    // The report's lines clear the bar before they are written.
    PlayProgress(std::ostream& err, PlayerRun& run, int levels, PlayReport& report,
                 PlaySummary& summary);

    // Wipes the bar for a line of another's.
    void Clear() { bar_.Clear(); }
    void PlayerMoved() override;
    void Closed() override;

private:
    using Clock = std::chrono::steady_clock;
    double RealSeconds() const;

    PlayerRun& run_;
    PlaySummary& summary_;
    ProgressBar bar_;
    Clock::time_point started_ = Clock::now();
};

}  // namespace cli
