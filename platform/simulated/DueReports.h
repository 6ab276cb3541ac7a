#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

// What a simulated vendor SDK still has to report, each at its moment and
// grouped by what it belongs to (a `Track`), so that a cancelled step can
// drop its own. A delivery runs, in time order, only what was queued before
// it began: what a report sets off waits for a later delivery, so no chain
// of reports can hold one frame.
template <class Track>
class DueReports {
public:
    void At(double moment, Track track, std::function<void(double moment)> run) {
        pending_.push_back({moment, nextOrder_++, track, std::move(run)});
    }
    void At(double moment, Track track, std::function<void()> run) {
        At(moment, track, [run = std::move(run)](double) { run(); });
    }
    void Drop(Track track) {
        std::erase_if(pending_, [track](const Pending& p) { return p.track == track; });
    }
    // Runs what is due by `now()`, earliest first, until nothing is or `held()` says stop.
    template <class Now, class Held>
    void Deliver(Now now, Held held) {
        const std::uint64_t before = nextOrder_;
        while (!held()) {
            const double at = now();
            auto next = pending_.end();
            for (auto it = pending_.begin(); it != pending_.end(); ++it) {
                if (it->order >= before || it->due > at) continue;
                if (next == pending_.end() || it->due < next->due ||
                    (it->due == next->due && it->order < next->order))
                    next = it;
            }
            if (next == pending_.end()) return;
            Pending due = std::move(*next);
            pending_.erase(next);
            due.run(due.due);
        }
    }

private:
    struct Pending {
        double due;
        std::uint64_t order;
        Track track;
        std::function<void(double moment)> run;
    };

    std::vector<Pending> pending_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace platform
