/*
 * Checks that the haptic handler answers each level operation with the right vibration and the
 * right clip, and that the saved settings and absent services hold back the proper half of that
 * feedback. Tests call operations by name on a small scene, then read what the simulated haptics
 * service and the audio source have played. The vibration comes first; after it the handler reads
 * the sound setting, looks for a source under the listener object and remembers it. Most tests
 * build a fresh scene for each case, because that remembered source and the once-only messages are
 * state that would carry over.
 */
#include "engine/ServiceRegistry.h"
#include "game/feedback/HapticHandler.h"

#include "game/state/ProgressKeys.h"
#include "support/GameWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::AudioSource;
using platform::HapticKind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A level controller with the handler, and the effects' source on a child of
// the listener object, as a level scene holds them.
struct Level {
    // Builds the chain controller, listener, speaker, so the source is found by searching below
    // the listener. Every clip has a different name, so a mixed-up operation shows in the result.
    Level() {
        listener.Transform().SetParent(&controller.Transform());
        speaker.Transform().SetParent(&listener.Transform());
        handler.audioListener = &listener;
        handler.collectAudio = "coin";
        handler.crashAudio = "crash";
        handler.carCollectAudio = "smash";
        handler.slipAudio = "skid";
        handler.bumperAudio = "bump";
    }

    // Both are stored as booleans; a value of another type ends the feedback, as a later test
    // shows. Tests that skip this call rely on the defaults, under which both halves play.
    void Settings(bool haptic, bool sound) {
        game.saved.Set(keys::kHaptic, haptic);
        game.saved.Set(keys::kSound, sound);
    }
    // By name, as the level graphs call it.
    void Call(const char* operation) { controller.SendMessage(operation); }

    const std::vector<HapticKind>& Vibrations() const { return game.host.haptics->Played(); }
    static std::vector<std::string> Clips(const AudioSource& from) {
        std::vector<std::string> clips;
        for (const auto& sound : from.played) clips.push_back(sound.clip);
        return clips;
    }
    std::vector<std::string> Clips() const { return Clips(source); }

    // The world must stay the first member: the initialisers below create their objects in it, and
    // the references point to objects it owns.
    testing_support::GameWorld game;
    engine::SceneObject& controller = game.world.CreateObject("controller");
    engine::SceneObject& listener = game.world.CreateObject("listener");
    engine::SceneObject& speaker = game.world.CreateObject("speaker");
    HapticHandler& handler = controller.AddComponent<HapticHandler>();
    AudioSource& source = speaker.AddComponent<AudioSource>();
};

TEST(HapticHandlerTest, EachOperationPlaysItsKindAndItsClip) {
    struct Case {
        const char* operation;
        HapticKind kind;
        const char* clip;
    };
    const Case cases[] = {
        {"CollectibleHaptic", HapticKind::MediumImpact, "coin"},
        {"BumperHaptic", HapticKind::RigidImpact, "bump"},
        {"OilHaptic", HapticKind::SoftImpact, "skid"},
        {"CrashNegativeHaptic", HapticKind::Failure, "crash"},
        {"CrashPositiveHaptic", HapticKind::Success, "smash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        Level level;
        level.Call(c.operation);
        EXPECT_THAT(level.Vibrations(), ElementsAre(c.kind));
        EXPECT_THAT(level.Clips(), ElementsAre(c.clip));
        EXPECT_TRUE(level.source.played.Latest().oneShot);
        // The first sound also stores the source it found, which later operations reuse.
        EXPECT_EQ(level.handler.mySource.Get(), &level.source);
    }
}

TEST(HapticHandlerTest, TheSettingsGateTheVibrationAndTheSoundApart) {
    struct Case {
        bool haptic;
        bool sound;
    };
    for (const Case c :
         {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(::testing::Message() << "Haptic " << c.haptic << ", Sound " << c.sound);
        Level level;
        level.Settings(c.haptic, c.sound);
        level.Call("OilHaptic");
        EXPECT_EQ(level.Vibrations().size(), c.haptic ? 1u : 0u);
        EXPECT_EQ(level.Clips().size(), c.sound ? 1u : 0u);
        // With the sound off the source is not even looked for.
        EXPECT_EQ(level.handler.mySource.Get() != nullptr, c.sound);
    }
}

// The settings are chosen against the result: the vibration is off and still plays, the sound is
// on and still stays silent. No source is looked up either.
TEST(HapticHandlerTest, TheSoundlessVibrationIgnoresBothSettings) {
    Level level;
    level.Settings(false, true);
    level.Call("HapticSoundless");
    EXPECT_THAT(level.Vibrations(), ElementsAre(HapticKind::RigidImpact));
    EXPECT_THAT(level.Clips(), IsEmpty());
    EXPECT_FALSE(level.handler.mySource);
}

// The vibration setting is read first. A bad "Haptic" therefore gives no vibration and no sound,
// while a bad "Sound" is met only after the vibration has played, which gives one.
TEST(HapticHandlerTest, ASettingOfAnotherTypeEndsTheFeedbackWhereItIsRead) {
    struct Case {
        const char* name;
        std::size_t vibrations;
    };
    // A bad "Haptic" stops before the sound as well.
    for (const Case c : {Case{"Haptic", 0}, Case{"Sound", 1}}) {
        SCOPED_TRACE(c.name);
        Level level;
        // An integer where the handler expects a boolean.
        level.game.saved.Set(c.name, 1);
        level.Call("CollectibleHaptic");
        EXPECT_EQ(level.Vibrations().size(), c.vibrations);
        EXPECT_THAT(level.Clips(), IsEmpty());
        EXPECT_TRUE(level.game.log->Contains(std::string("\"") + c.name + "\" is not a boolean"));
    }
}

// Both clips are played as one-shots, so the second does not cut off the first.
TEST(HapticHandlerTest, PickUpsInQuickSuccessionOverlap) {
    Level level;
    level.Call("CollectibleHaptic");
    level.Call("CollectibleHaptic");
    ASSERT_THAT(level.Clips(), ElementsAre("coin", "coin"));
    EXPECT_TRUE(level.source.played[0].oneShot);
    EXPECT_TRUE(level.source.played[1].oneShot);
}

// Two sources are present here, and the one on the listener object is preferred to the one on its
// child.
TEST(HapticHandlerTest, TheSourceMayBeOnTheListenerItself) {
    Level level;
    auto& own = level.listener.AddComponent<AudioSource>();
    level.Call("BumperHaptic");
    EXPECT_THAT(Level::Clips(own), ElementsAre("bump"));
    EXPECT_THAT(level.Clips(), IsEmpty());
}

TEST(HapticHandlerTest, WithoutASourceTheVibrationStillPlaysAndOneWarningSaysWhy) {
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*unset)(Level&);
    };
    const Case cases[] = {
        {"no source under the listener",
         [](Level& level) { level.game.world.Destroy(level.source); }},
        {"an inactive source", [](Level& level) { level.speaker.SetActive(false); }},
        {"no listener", [](Level& level) { level.handler.audioListener = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level level;
        c.unset(level);
        // No frame passes after the source is destroyed, so one that is merely marked for
        // destruction must already count as absent. The operation runs twice to show that the
        // vibration repeats and the warning does not.
        level.Call("CrashNegativeHaptic");
        level.Call("CrashNegativeHaptic");
        EXPECT_THAT(level.Vibrations(), ElementsAre(HapticKind::Failure, HapticKind::Failure));
        EXPECT_EQ(level.game.log->Count("no active audio source under"), 1);
        EXPECT_THAT(level.Clips(), IsEmpty());
    }
}

// The first call stores the old source. "skid" is then played while that source is marked but not
// yet removed, and "bump" after the frame has removed it; both must reach the replacement.
TEST(HapticHandlerTest, ADestroyedCachedSourceIsLookedUpAgain) {
    Level level;
    level.Call("CollectibleHaptic");
    auto& replacement = level.game.world.CreateObject("speaker 2", &level.listener);
    auto& next = replacement.AddComponent<AudioSource>();
    // Found again while the old one only waits for the end of the frame, and after.
    level.game.world.Destroy(level.source);
    level.Call("OilHaptic");
    level.game.world.Step(0.1f);
    level.Call("BumperHaptic");
    EXPECT_THAT(Level::Clips(next), ElementsAre("skid", "bump"));
    EXPECT_EQ(level.handler.mySource.Get(), &next);
}

TEST(HapticHandlerTest, WithoutAHapticsServiceOnlyTheSoundPlays) {
    Level level;
    // Two operations follow without the service, yet its absence is logged once. The soundless one
    // then has nothing left to play, so "smash" is the single clip.
    level.game.world.Services().Provide<platform::Haptics>(nullptr);
    level.Call("CrashPositiveHaptic");
    level.Call("HapticSoundless");
    EXPECT_THAT(level.Clips(), ElementsAre("smash"));
    EXPECT_EQ(level.game.log->Count("no haptics service"), 1);
}

}  // namespace
}  // namespace game
