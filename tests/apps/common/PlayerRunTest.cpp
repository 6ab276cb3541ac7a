/*
 * Plays short runs of a simulated player in a fresh in-memory world and checks the order of what
 * happens in them. The run's watcher calls and the world's focus and quit signals all append to
 * one list of lines, so an expected sequence also proves how the two sources interleave. Each test
 * shapes a profile, wraps it in a recorded run, plays it, and then compares the lines, the end
 * reason or the game clock.
 */
#include "apps/nearmiss/common/GameIdentity.h"
#include "apps/nearmiss/common/PlayerRun.h"
#include "apps/nearmiss/simulate/AnsweringHttpClient.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using cli::RunEnd;
using ::testing::ElementsAre;

// What a run told its watcher and what its world did meanwhile, one line
// each: "load 3 left 0", "ended 1", "back 400 s, new session", "frame",
// "moved", "focus lost", "closing", "quit", "closed", ...
struct Recorder final : cli::RunWatcher {
    // A load that leaves no level has an empty `left` and gives just "load 1"; otherwise the
    // level's index follows, as in "load 3 left 0".
    void SceneLoaded(int buildIndex, const std::optional<game::LevelEnding>& left) override {
        seen.push_back("load " + std::to_string(buildIndex) +
                       (left ? " left " + std::to_string(left->levelIndex) : ""));
    }
    // Only counted, so the expected sequences do not depend on how many requests a run makes.
    void Queued(const VelmoraSDK::VelmoraRequest&) override { ++queued; }
    void LevelEnded(const game::LevelEnding& ending) override {
        seen.push_back("ended " + std::to_string(ending.levelIndex));
    }
    void CameBack(const cli::TimeAway& away) override {
        // Adding 0.5 before the cast rounds to the nearest second: 399.6 reads as 400, where the
        // bare cast would give 399.
        seen.push_back("back " + std::to_string(static_cast<int>(away.seconds + 0.5)) + " s" +
                       (away.newRealSession ? ", new session" : ""));
    }
    void FrameEnded() override { seen.push_back("frame"); }
    void PlayerMoved() override { seen.push_back("moved"); }
    void Closing() override { seen.push_back("closing"); }
    void Closed() override { seen.push_back("closed"); }

    // The lines but those of every frame.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        std::copy_if(seen.begin(), seen.end(), std::back_inserter(events),
                     [](const std::string& line) { return line != "frame" && line != "moved"; });
        return events;
    }

    std::vector<std::string> seen;
    int queued = 0;
};

// A profile that never fails, asks for nothing and never leaves, as changed.
sim::PlayerProfile Steady() {
    sim::PlayerProfile profile;
    profile.name = "steady";
    return profile;
}

// A run of a fresh install in memory, its open request answered at once.
struct RecordedRun {
    explicit RecordedRun(sim::PlayerProfile profile) : run(Setup(), std::move(profile), 7) {
        engine::Engine& world = run.World();
        world.Logs().SetConsoleLevel(spdlog::level::off);
        cli::ProvideIdentity(
            world, [](VelmoraSDK::VelmoraSettings& identity) { identity.GameSecret = "test"; });
        // Both callbacks capture `this`, so the object has to stay where it was built. They are
        // connected before any frame is played, so no focus change during play is missed.
        focus = world.focusChanged.ConnectScoped(
            [this](bool has) { recorder.seen.push_back(has ? "focus gained" : "focus lost"); });
        quit = world.quitting.ConnectScoped([this] { recorder.seen.push_back("quit"); });
        run.Watch(recorder);
    }
    static cli::WorldSetup Setup() {
        cli::WorldSetup setup;
        setup.http = [](engine::Engine& world, const platform::CurlHttpClientOptions&) {
            return std::make_shared<cli::AnsweringHttpClient>(world.MainThread(), "{}");
        };
        return setup;
    }

    // Play, held to an hour of game time.
    RunEnd Play(int levels) {
        // A true answer ends the run as Interrupted, so a run that never finishes fails its
        // expectation instead of hanging the test.
        return run.Play(levels, [this] { return run.World().Time().UnscaledTime() > 3600; });
    }

    cli::PlayerRun run;
    Recorder recorder;
    // Declared after the recorder their callbacks write to, so both connections are destroyed
    // before it.
    engine::Connection focus;
    engine::Connection quit;
};

TEST(PlayerRunTest, ItTellsOfEachLoadAndLevelLeftPlaysFrameByFrameAndClosesAsAPlayerDoes) {
    RecordedRun t(Steady());
    ASSERT_TRUE(t.run.HasBuildList());
    EXPECT_EQ(t.Play(2), RunEnd::Levels);
    t.run.Close();
    EXPECT_EQ(t.run.Left(), 2);
    EXPECT_GT(t.recorder.queued, 0);
    const std::vector<std::string> events = t.recorder.Events();
    // Level 0 is played in scene 2 and level 1 in scene 3, so each ending comes just before the
    // load of the next scene. Scene 4 still loads after the last level asked for, and only then
    // does closing begin.
    EXPECT_THAT(events,
                ElementsAre("load 0", "load 1", "load 2", "ended 0", "load 3 left 0", "ended 1",
                            "load 4 left 1", "focus lost", "closing", "quit", "closed"));
    // Each frame is over before the player answers it.
    std::vector<std::string> frames;
    for (const std::string& line : t.recorder.seen)
        if (line == "frame" || line == "moved") frames.push_back(line);
    ASSERT_FALSE(frames.empty());
    // Even places must hold "frame" and odd ones "moved", so two frames without an answer between
    // them fail here.
    for (std::size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], i % 2 == 0 ? "frame" : "moved") << i;
}

// The player leaves as its first level begins, once the frame is over.
TEST(PlayerRunTest, ATimeAwayIsSpentAsThePlayerAnswersAFrameAndToldWithItsLength) {
    struct Case {
        double away;
        const char* told;
    };
    // The two lengths fall on either side of the time away that starts a new session.
    for (const Case& c : {Case{400, "back 400 s, new session"}, Case{100, "back 100 s"}}) {
        sim::PlayerProfile profile = Steady();
        // A chance of 1 makes leaving certain, and equal bounds make its length exact, so the told
        // seconds can be compared as text.
        profile.leaveChance = 1;
        profile.awayMin = profile.awayMax = c.away;
        RecordedRun t(profile);
        t.Play(1);
        const std::vector<std::string>& seen = t.recorder.seen;
        const auto lost = std::find(seen.begin(), seen.end(), "focus lost");
        ASSERT_NE(lost, seen.end());
        // Five lines of the unfiltered list, from one before the loss of focus to three after it:
        // the whole absence must fit between a frame and its answer.
        EXPECT_THAT(std::vector<std::string>(lost - 1, lost + 4),
                    ElementsAre("frame", "focus lost", "focus gained", c.told, "moved"));
    }
}

TEST(PlayerRunTest, ARunThatLeavesNoLevelFor600SecondsOfGameTimeIsStuck) {
    // The 1000 second pause outlasts the stall limit but ends well before the 3600 second hold, so
    // only the stall can end this run.
    sim::PlayerProfile profile = Steady();
    // Never touches the first level in time.
    profile.startPauseMin = profile.startPauseMax = 1000;
    RecordedRun t(profile);
    EXPECT_EQ(t.Play(1), RunEnd::Stalled);
    EXPECT_EQ(t.run.Left(), 0);
    EXPECT_GT(t.run.World().Time().UnscaledTime(), cli::kStallSeconds);
    // No level was left, so the limit counts from the start, and the run may overshoot it by less
    // than a second.
    EXPECT_LT(t.run.World().Time().UnscaledTime(), cli::kStallSeconds + 1);
}

TEST(PlayerRunTest, AnInterruptionEndsTheRunBeforeTheNextFrame) {
    RecordedRun t(Steady());
    int asked = 0;
    // The question comes before each frame: four false answers let four frames through, and the
    // fifth stops the run.
    EXPECT_EQ(t.run.Play(1, [&] { return ++asked == 5; }), RunEnd::Interrupted);
    EXPECT_EQ(std::count(t.recorder.seen.begin(), t.recorder.seen.end(), "frame"), 4);
}

}  // namespace
