/*
 * Drives one player's world frame by frame and passes what happens to the attached watchers. The
 * constructor connects to the level and scene signals; Play then steps the world, lets the
 * autopilot answer and checks the reasons to stop. An ending is held until the next scene load,
 * which counts the level as left. Close comes last and takes the world out of focus before
 * quitting.
 */
#include "apps/nearmiss/common/PlayerRun.h"

#include "engine/CurrentWorldScope.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "game/services/analytics/VelmoraCore.h"
#include "platform/simulated/SimulatedNativeDialogs.h"

namespace cli {

namespace {
WorldSetup Unrendered(WorldSetup world, std::uint64_t seed) {
    // The engine takes the low 32 bits, while the autopilot gets the whole seed.
    world.engine.seed = static_cast<std::uint32_t>(seed);
    world.engine.rendering = false;
    return world;
}
}  // namespace

// `player_` is built from `command_.world`, so `command_` must stay declared before it.
PlayerRun::PlayerRun(WorldSetup world, sim::PlayerProfile profile, std::uint64_t seed)
    : command_(Unrendered(std::move(world), seed)),
      player_(command_.world, std::move(profile), seed,
              [this](const sim::Absence& absence) { Away(absence); }) {
    engine::Engine& w = World();
    hasBuildList_ = w.Scenes().LoadBuildList(ContentDir() / "build.json");
    endings_ = game::LevelEvents::Of(w).ended.ConnectScoped([this](const game::LevelEnding& e) {
        ending_ = e;
        for (RunWatcher* watcher : watchers_) watcher->LevelEnded(e);
    });
    loads_ =
        w.Scenes().sceneLoaded.ConnectScoped([this](int buildIndex) { SceneLoaded(buildIndex); });
}

void PlayerRun::SceneLoaded(int buildIndex) {
    if (!queued_) {
        if (auto* core = VelmoraSDK::VelmoraCore::Instance())
            queued_ =
                core->requestQueued.ConnectScoped([this](const VelmoraSDK::VelmoraRequest& r) {
                    for (RunWatcher* watcher : watchers_) watcher->Queued(r);
                });
    }
    // Taking the ending empties it, so a load with no new ending passes nullopt to the watchers
    // and counts nothing.
    const std::optional<game::LevelEnding> left = std::exchange(ending_, std::nullopt);
    if (left) {
        // Counted before the watchers are told, so Left() already includes this level when they
        // hear of it.
        ++left_;
        lastLeft_ = World().Time().UnscaledTime();
    }
    for (RunWatcher* watcher : watchers_) watcher->SceneLoaded(buildIndex, left);
}

RunEnd PlayerRun::Play(int levels, const std::function<bool()>& interrupted) {
    engine::Engine& world = World();
    world.Scenes().LoadScene(0);
    // `left_` is not reset here: `levels` is a total for the whole run, and 0 returns after the
    // scene request without a frame.
    while (left_ < levels) {
        if (interrupted && interrupted()) return RunEnd::Interrupted;
        world.Step(kFrameSeconds);
        // Watchers see the frame before the autopilot reacts to it, and again afterwards; swapping
        // these steps would break what FrameEnded promises.
        for (RunWatcher* watcher : watchers_) watcher->FrameEnded();
        player_.AfterFrame();
        for (RunWatcher* watcher : watchers_) watcher->PlayerMoved();
        if (UpdateDemanded()) return RunEnd::UpdateRequired;
        if (world.Time().UnscaledTime() - lastLeft_ > kStallSeconds) return RunEnd::Stalled;
    }
    return RunEnd::Levels;
}

void PlayerRun::Away(const sim::Absence& absence) {
    engine::Engine& world = World();
    // Keeps this world current both while the absence is spent and for the core's lookup below.
    const engine::CurrentWorldScope current(world);
    const double leftAt = world.Time().RealtimeSinceStartup();
    sim::SpendAbsence(world, absence);
    const double seconds = world.Time().RealtimeSinceStartup() - leftAt;
    const auto* core = VelmoraSDK::VelmoraCore::Instance();
    // The comparison is strict: with an interval of 30, exactly 30 s away begins no new session,
    // and 31 s does. Without a core it is false.
    const TimeAway away{seconds, core && seconds > core->focusInterval};
    for (RunWatcher* watcher : watchers_) watcher->CameBack(away);
}

void PlayerRun::Close() {
    engine::Engine& world = World();
    world.SetApplicationFocus(false);
    // Told between the loss of focus and the quit, while the world is still running.
    for (RunWatcher* watcher : watchers_) watcher->Closing();
    world.Quit();
    for (RunWatcher* watcher : watchers_) watcher->Closed();
}

bool PlayerRun::UpdateDemanded() {
    for (const platform::ShownDialog& shown : Host().dialogs->Shown()) {
        if (shown.kind != platform::DialogKind::UpdatePrompt) continue;
        const engine::CurrentWorldScope current(World());
        const auto* core = VelmoraSDK::VelmoraCore::Instance();
        // Stays empty when the prompt is shown but there is no core to ask.
        requiredVersion_ =
            core ? core->openResponse.internal_config.min_app_version : std::string();
        return true;
    }
    return false;
}

}  // namespace cli
