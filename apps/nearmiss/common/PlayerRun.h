#pragma once

#include "apps/nearmiss/common/CommandWorld.h"
#include "apps/nearmiss/common/RunWatcher.h"
#include "engine/Connection.h"
#include "sim/Autopilot.h"
#include "sim/PlayerProfile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// 60 frames per second of game time.
inline constexpr float kFrameSeconds = 1.0f / 60;
// A run that leaves no level for this long of game time is stuck.
inline constexpr double kStallSeconds = 600;

enum class RunEnd {
    // The levels asked for were left.
    Levels,
    Interrupted,
    // The service asks for a newer build: the game shows the update prompt and never starts.
    UpdateRequired,
    // No level was left for kStallSeconds of game time.
    Stalled,
};

// One player's run of the game: the world (as CommandWorld makes it, drawing
// from the player's seed, nothing rendered), the autopilot playing it
// frame by frame from the first scene, the times it spends away between
// levels, and the close. Whatever follows the run does so as a RunWatcher:
// the run tells its watchers of every scene load, record queued, level
// ended, time away, frame and the close, and the watchers learn the rest
// from the game's own signals.
class PlayerRun {
public:
    PlayerRun(WorldSetup world, sim::PlayerProfile profile, std::uint64_t seed);
    PlayerRun(const PlayerRun&) = delete;
    PlayerRun& operator=(const PlayerRun&) = delete;

    engine::Engine& World() { return command_.world; }
    platform::HostPlatform& Host() { return command_.host; }
    // False when the game's build list cannot be read: there is nothing to play.
    bool HasBuildList() const { return hasBuildList_; }

    // Attached before the run plays, it hears after those attached before it;
    // it must outlive the run's close.
    void Watch(RunWatcher& watcher) { watchers_.push_back(&watcher); }

    // Plays frames of kFrameSeconds from the first scene until `levels`
    // levels are left, or `interrupted` says so before a frame, or the run
    // ends otherwise.
    RunEnd Play(int levels, const std::function<bool()>& interrupted = {});
    // As a player closes the game: out of focus first, which sends the
    // session's and the monitoring's records, then quit, which stores the
    // progress and what is unsent.
    void Close();

    int Left() const { return left_; }
    // Once the run ended UpdateRequired: the version the service asks for.
    const std::string& RequiredVersion() const { return requiredVersion_; }

private:
    void SceneLoaded(int buildIndex);
    void Away(const sim::Absence& absence);
    // The update prompt shown, which ends the start: the game never begins.
    bool UpdateDemanded();

    CommandWorld command_;
    sim::Autopilot player_;
    bool hasBuildList_ = false;
    std::vector<RunWatcher*> watchers_;
    int left_ = 0;
    double lastLeft_ = 0;
    std::optional<game::LevelEnding> ending_;
    std::string requiredVersion_;
    std::optional<engine::Connection> queued_;
    engine::Connection endings_;
    engine::Connection loads_;
};

}  // namespace cli
