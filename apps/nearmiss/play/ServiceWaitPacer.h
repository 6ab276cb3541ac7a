#pragma once

#include <chrono>

namespace engine {
class Engine;
}

namespace cli {

// Frames run faster than real time, so a wait in game time would end before a
// service on this machine could answer. While the core waits on its open
// request, game time is kept from running ahead of real time, for at most
// kMostRealWait of real time in all.
class ServiceWaitPacer {
public:
    static constexpr double kMostRealWait = 5.0;

    void AfterFrame(const engine::Engine& world);

private:
    using Clock = std::chrono::steady_clock;
    // Plain members: an optional mark trips the release build's uninitialised-use warning.
    bool waiting_ = false;
    Clock::time_point realSince_{};
    double gameSince_ = 0;
    double waited_ = 0;
};

}  // namespace cli
