/*
 * Redraws the progress bar as the player moves and, on Closed, writes the run's game and real
 * seconds into the shared summary.
 */
#include "apps/nearmiss/play/PlayProgress.h"

#include "apps/nearmiss/common/PlayerRun.h"
#include "engine/Time.h"

#include <algorithm>
#include <string>

namespace cli {

PlayProgress::PlayProgress(std::ostream& err, PlayerRun& run, int levels, PlayReport& report,
                           PlaySummary& summary)
    : run_(run), summary_(summary), bar_(err, levels, "levels") {
    // The report keeps a pointer to the bar, so this object must outlive the report's last
    // EndFrame.
    report.KeepClearOf(bar_);
}

void PlayProgress::PlayerMoved() {
    if (!bar_.Shown()) return;
    // The floor of 1e-9 keeps the division off zero.
    const double speed = run_.World().Time().UnscaledTime() / std::max(RealSeconds(), 1e-9);
    bar_.Show(run_.Left(), ", " + std::to_string(static_cast<long long>(speed)) + "x real time");
}

void PlayProgress::Closed() {
    summary_.gameSeconds = run_.World().Time().UnscaledTime();
    summary_.realSeconds = RealSeconds();
}

double PlayProgress::RealSeconds() const {
    return std::chrono::duration<double>(Clock::now() - started_).count();
}

}  // namespace cli
