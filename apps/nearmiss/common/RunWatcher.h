#pragma once

#include "game/level/LevelEvents.h"
#include "game/services/analytics/records/VelmoraRequest.h"

#include <optional>

namespace cli {

// A time the player spent away from the game between two levels: focus
// lost, the machine's clock moved on, focus again.
struct TimeAway {
    double seconds = 0;
    // Away longer than "focus_interval": the analytics begin a new real session.
    bool newRealSession = false;
};

// What a PlayerRun tells each watcher, in the order they were attached. A
// hook a watcher does not override does nothing.
class RunWatcher {
public:
    virtual ~RunWatcher() = default;

    // A scene was loaded, and with it the level that ended last was left, when one had.
    virtual void SceneLoaded(int /*buildIndex*/, const std::optional<game::LevelEnding>& /*left*/) {
    }
    // The analytics core queued a request (from the first scene load on, once the core is there).
    virtual void Queued(const VelmoraSDK::VelmoraRequest& /*request*/) {}
    // A level ended; a lost race that is skipped ends twice.
    virtual void LevelEnded(const game::LevelEnding& /*ending*/) {}
    // The player is back after a time away.
    virtual void CameBack(const TimeAway& /*away*/) {}
    // A frame is over and its records stored; the player has not answered it yet.
    virtual void FrameEnded() {}
    // The player has answered the frame.
    virtual void PlayerMoved() {}
    // The game lost focus for good; it has not quit yet.
    virtual void Closing() {}
    // The game has quit: what the run ends with can be read.
    virtual void Closed() {}
};

}  // namespace cli
