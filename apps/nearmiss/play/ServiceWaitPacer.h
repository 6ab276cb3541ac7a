#pragma once

#include "apps/nearmiss/common/RunWatcher.h"

#include <chrono>

namespace engine {
class Engine;
}

namespace cli {

// Frames run faster than real time, so a wait in game time would end before a
// service on this machine could answer. While the core waits on its open
// request, game time is kept from running ahead of real time, for at most
// kMostRealWait of real time in all.
class ServiceWaitPacer final : public RunWatcher {
public:
    static constexpr double kMostRealWait = 5.0;

    explicit ServiceWaitPacer(const engine::Engine& world) : world_(world) {}

    void FrameEnded() override;

private:
    using Clock = std::chrono::steady_clock;
    const engine::Engine& world_;
    // Plain members: an optional mark trips the release build's uninitialised-use warning.
    bool waiting_ = false;
    Clock::time_point realSince_{};
    double gameSince_ = 0;
    double waited_ = 0;
};

}  // namespace cli
