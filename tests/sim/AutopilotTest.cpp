/*
 * Runs an autopilot through the game's own levels and checks its choices, its timing and its
 * warnings, then checks the loading of the player profiles that steer it. A play test builds a
 * world at the first level, sets up any special state before playing on, and waits for a scene or
 * a condition. It then compares the recorded actions, counts and complaints with what is expected.
 * The loading tests need no world: they write small JSON files to a temporary directory and look
 * at the profile or the error that comes back.
 */
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "sim/Autopilot.h"

#include "engine/Quote.h"
#include "engine/ui/Button.h"
#include "game/level/AdRequests.h"
#include "game/level/UiHandler.h"
#include "game/state/ProgressKeys.h"
#include "sim/LevelScript.h"
#include "sim/PlayerProfile.h"
#include "support/LevelWorld.h"
#include "support/PilotedWorld.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing_support::TempDir;
namespace keys = game::keys;

// The path is joined by placing two literals side by side, so the build must define the macro as a
// string literal.
constexpr const char* kProfiles = NEARMISS_SOURCE_DIR "/content/profiles.json";

// Callers pass chances of 0 or 1, which makes each outcome certain whatever the seed; the short
// pauses keep the simulated time low.
sim::PlayerProfile Quick(double levelFailChance, double raceLossChance = 0,
                         double videoChance = 0) {
    sim::PlayerProfile profile;
    profile.name = "test";
    profile.levelFailChance = levelFailChance;
    profile.raceLossChance = raceLossChance;
    profile.videoChance = videoChance;
    profile.startPauseMin = profile.buttonPauseMin = 0.2;
    profile.startPauseMax = profile.buttonPauseMax = 0.4;
    return profile;
}

sim::PlayerProfile FromContent(std::string_view name) {
    // EXPECT is used because ASSERT cannot return from a function that has a result. After a
    // failed load the test is already marked as failed and goes on with a default profile instead
    // of reading an empty optional.
    sim::LoadedProfile loaded = sim::LoadPlayerProfile(kProfiles, name);
    EXPECT_EQ(loaded.error, "");
    return loaded.profile.value_or(sim::PlayerProfile{});
}

// The game's content at its first level, played by an autopilot.
struct Played : testing_support::PilotedWorld {
    explicit Played(sim::PlayerProfile profile, std::uint64_t seed = 1)
        : PilotedWorld(std::move(profile), seed) {
        FirstLevel();
    }

    // The path is relative to the canvas, as in "Win/Next". Both the canvas and the path must
    // exist, because each lookup is dereferenced at once. Look the object up again after a scene
    // change, since the new scene has its own.
    engine::SceneObject& Object(std::string_view path) {
        return world.Objects().Find("Canvas")->Transform().Find(path)->Owner();
    }
};

TEST(AutopilotTest, ThePerfectPlayerFinishesTheLevelsInOrder) {
    Played t(FromContent("perfect"));
    // Build index 6 is the fifth level. Its outcome is already in the list below although only
    // four levels have been won, because the autopilot records an outcome when it meets a level,
    // not when the level ends.
    ASSERT_TRUE(t.UntilScene(6));
    EXPECT_THAT(
        t.Actions("level"),
        ElementsAre("level \"Level 02\" outcome finish", "level \"Level 03\" outcome finish",
                    "level \"Level 04\" outcome finish", "level \"Level 05\" outcome finish",
                    "level \"Level 06\" outcome finish"));
    // The third level offers a car, which this player declines.
    EXPECT_THAT(
        t.Actions("click"),
        ElementsAre("click \"Win\" ShowInterstitialButton", "click \"Win\" ShowInterstitialButton",
                    "click \"Offer\" CloseOffer", "click \"Win\" ShowInterstitialButton",
                    "click \"Win\" ShowInterstitialButton"));
    EXPECT_EQ(t.prefs->GetInt(keys::kCLevel), 4);
    EXPECT_EQ(t.pilot.Counts().fails, 0);
    // No direct calls means that every screen was left by pressing a button.
    EXPECT_EQ(t.pilot.Counts().directCalls, 0);
    EXPECT_THAT(t.Complaints(), IsEmpty());
}

TEST(AutopilotTest, TouchesLandOffTheInterfaceAfterTheStartPause) {
    sim::PlayerProfile profile = Quick(0);
    profile.startPauseMin = profile.startPauseMax = 1.0;
    Played t(profile);
    ASSERT_TRUE(t.Until([] { return game::UiHandler::Instance()->isGameStarted; }));
    // The touch must be the second action recorded; its pause is measured from the first.
    const sim::AutopilotAction& touch = t.pilot.Actions()[1];
    ASSERT_THAT(touch.what, ::testing::StartsWith("touch "));
    // The touch may come up to a sixtieth of a second off the pause, with a little added for
    // rounding.
    EXPECT_NEAR(touch.time - t.pilot.Actions()[0].time, 1.0, 1.0 / 60 + 1e-6);
    // The settings button at the corner never starts the level.
    float x = 0, y = 0;
    ASSERT_EQ(std::sscanf(touch.what.c_str(), "touch %f,%f", &x, &y), 2);
    // Only a touch with both coordinates below 18 is in the corner: 10,300 passes and 10,10 does
    // not.
    EXPECT_FALSE(x < 18 && y < 18);
}

TEST(AutopilotTest, AFailedLevelIsRetriedFromTheLoseScreen) {
    Played t(Quick(1));
    // This counts attempts, not different levels: the second one is the first level again, so the
    // scene and the saved level stay where they were.
    ASSERT_TRUE(t.Until([&] { return t.pilot.Counts().levels == 2; }));
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 2);
    EXPECT_EQ(t.prefs->GetInt(keys::kCLevel), 0);
    EXPECT_THAT(t.Actions("click"), ElementsAre("click \"Lose\" ShowInterstitialButtonRestart"));
    EXPECT_THAT(t.Actions("level"),
                ElementsAre("level \"Level 02\" outcome fail", "level \"Level 02\" outcome fail"));
    // The choice must also reach the script of the level now loaded, not just the autopilot's own
    // record.
    EXPECT_EQ(t.world.Objects().FindObjectOfType<sim::LevelScript>()->outcome, "fail");
}

TEST(AutopilotTest, ARaceEndsThroughItsResultScreen) {
    struct Case {
        const char* name;
        double raceLossChance;
        double videoChance;
        std::string outcome;
        std::vector<std::string> clicks;
    };
    // A lost race still leads to the next level, so all the cases wait for the same scene. In the
    // last one the retry button is pressed first, and the skip button follows on the same screen.
    const std::vector<Case> cases = {
        {"won", 0, 0, "raceWin", {"click \"RaceWin\" ShowInterstitialButton"}},
        {"lost", 1, 0, "raceLoss", {"click \"RaceFail\" RaceFailSkip"}},
        {"lost, the video tried first",
         1,
         1,
         "raceLoss",
         {"click \"RaceFail\" RaceFailRetry", "click \"RaceFail\" RaceFailSkip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played t(Quick(0, c.raceLossChance, c.videoChance));
        // Before the autopilot's first look at the level.
        t.world.Objects().FindObjectOfType<sim::LevelScript>()->race = true;
        ASSERT_TRUE(t.UntilScene(3));
        EXPECT_THAT(t.Actions("level \"Level 02\""),
                    ElementsAre("level \"Level 02\" outcome " + c.outcome));
        EXPECT_EQ(t.Actions("click"), c.clicks);
        EXPECT_EQ(t.prefs->GetInt(keys::kCLevel), 1);
        EXPECT_EQ(t.pilot.Counts().videosTried, c.videoChance > 0 ? 1 : 0);
        EXPECT_THAT(t.Complaints(), IsEmpty());
    }
}

TEST(AutopilotTest, AButtonThatCannotBePressedIsCalledOnceWithAWarning) {
    Played t(Quick(0));
    // With this button disabled, no button on the win screen can make the call that leads on, so
    // the autopilot has to make it.
    t.Object("Win/Next").GetComponent<engine::Button>()->enabled = false;
    ASSERT_TRUE(t.UntilScene(3));
    EXPECT_THAT(t.Actions("call"), ElementsAre("call ShowInterstitialButton"));
    // The next level comes with a fresh button, which has to be disabled as well. That gives two
    // direct calls but a single warning.
    t.Object("Win/Next").GetComponent<engine::Button>()->enabled = false;
    ASSERT_TRUE(t.UntilScene(4));
    EXPECT_EQ(t.pilot.Counts().directCalls, 2);
    EXPECT_THAT(t.Complaints(),
                ElementsAre("autopilot: no button of the screen \"Win\" can be pressed to call "
                            "ShowInterstitialButton; the autopilot calls it itself"));
}

TEST(AutopilotTest, AScreenThatStaysAfterItsButtonIsReportedNotWaitedOnSilently) {
    // An ad manager that takes the request and shows nothing.
    testing_support::RecordingAds ads;
    // Built after the recording ads, so the world is destroyed before the object it was given to
    // use.
    Played t(Quick(0));
    engine::WorldInstance<game::AdRequests>::Claim(t.world, ads, ads);
    t.prefs->SetInt(keys::kCLevel, 5);
    // A fixed time is played because no later scene will load to wait for.
    t.Play(40);
    engine::WorldInstance<game::AdRequests>::Release(t.world, ads);
    // One request comes from the button press and one from the direct call that follows. After
    // that the autopilot gives up, with a complaint for each attempt.
    EXPECT_THAT(ads.asked, ElementsAre("showInterstitial", "showInterstitial"));
    EXPECT_THAT(t.Actions("c"),
                ElementsAre("click \"Win\" ShowInterstitialButton", "call ShowInterstitialButton"));
    EXPECT_THAT(t.Complaints(),
                ElementsAre(HasSubstr("the screen \"Win\" stays after its button was pressed"),
                            HasSubstr("the level stays on the screen \"Win\" after "
                                      "ShowInterstitialButton")));
}

TEST(AutopilotTest, TheSameSeedPlaysTheSameWayAndAnotherSeedDoesNot) {
    auto play = [](std::uint64_t seed) {
        Played t(FromContent("casual"), seed);
        t.Play(60);
        EXPECT_GE(t.pilot.Counts().levels, 4);
        // The actions are copied out because the autopilot that holds them is gone when the lambda
        // returns.
        return std::vector<sim::AutopilotAction>(t.pilot.Actions().begin(),
                                                 t.pilot.Actions().end());
    };
    const auto first = play(7);
    EXPECT_EQ(play(7), first);
    EXPECT_NE(play(8), first);
}

TEST(AutopilotTest, TheContentProfilesLoad) {
    const sim::PlayerProfile perfect = FromContent("perfect");
    EXPECT_EQ(perfect.name, "perfect");
    // A sum of 0 shows all three to be 0 as long as none is negative.
    EXPECT_EQ(perfect.levelFailChance + perfect.raceLossChance + perfect.videoChance, 0);
    const sim::PlayerProfile casual = FromContent("casual");
    EXPECT_GT(casual.levelFailChance, 0);
    EXPECT_GT(casual.raceLossChance, 0);
    EXPECT_GT(casual.videoChance, 0);
}

TEST(AutopilotTest, MembersLeftOutKeepTheirDefaults) {
    TempDir dir;
    testing_support::WriteFile(dir / "p.json", R"({"slow": {"startPauseMax": 9}})");
    sim::LoadedProfile loaded = sim::LoadPlayerProfile(dir / "p.json", "slow");
    ASSERT_TRUE(loaded.profile) << loaded.error;
    EXPECT_EQ(loaded.profile->startPauseMax, 9);
    // Compared with a default profile rather than a number, so the test still holds when the
    // default pause changes.
    EXPECT_EQ(loaded.profile->startPauseMin, sim::PlayerProfile{}.startPauseMin);
    EXPECT_EQ(loaded.profile->levelFailChance, 0);
}

// A run records a profile by its values: the same for a file that names them
// all, another for a profile that plays otherwise.
TEST(AutopilotTest, AProfilesValuesReadBackAsTheSameProfile) {
    TempDir dir;
    testing_support::WriteFile(dir / "p.json", R"({"slow": {"startPauseMax": 9}})");
    // A failed load makes value() throw, which fails the test here.
    const sim::PlayerProfile slow = sim::LoadPlayerProfile(dir / "p.json", "slow").profile.value();
    testing_support::WriteFile(dir / "all.json", nlohmann::json{{"slow", slow.Values()}}.dump());
    sim::LoadedProfile again = sim::LoadPlayerProfile(dir / "all.json", "slow");
    ASSERT_TRUE(again.profile) << again.error;
    EXPECT_EQ(again.profile->Values(), slow.Values());
    // Guards the comparison above: if Values() left out the changed pause, both sides would still
    // match there, but this would fail.
    EXPECT_NE(slow.Values(), sim::PlayerProfile{}.Values());
}

TEST(AutopilotTest, ABadProfileFileIsRefusedWithOneLineThatNamesIt) {
    struct Case {
        const char* text;  // none: no file at all
        const char* name;
        std::string problem;
    };
    // The cases go from the file itself, through its shape and the name asked for, to single
    // members. An unknown member is refused rather than ignored, so a misspelled chance cannot
    // quietly leave the default in place. Pauses of 2 and 1 are each valid alone and are refused
    // only as a minimum above its maximum.
    const std::vector<Case> cases = {
        {nullptr, "casual", "cannot read"},
        {"{\"casual\": ", "casual", "syntax error"},
        {"[1, 2]", "casual", "not an object of named profiles"},
        {R"({"casual": {}, "perfect": {}})", "pro",
         R"(no profile "pro"; known: "casual", "perfect")"},
        {R"({})", "pro", R"(no profile "pro"; known: none)"},
        {R"({"casual": 3})", "casual", R"(profile "casual" is not an object)"},
        {R"({"casual": {"failChance": 0.2}})", "casual", R"(unknown member "failChance")"},
        {R"({"casual": {"videoChance": "often"}})", "casual", "videoChance is not a number"},
        {R"({"casual": {"levelFailChance": 1.5}})", "casual",
         "levelFailChance is 1.5, not between 0 and 1"},
        {R"({"casual": {"raceLossChance": -0.1}})", "casual",
         "raceLossChance is -0.1, not between 0 and 1"},
        {R"({"casual": {"startPauseMin": -1}})", "casual", "startPauseMin is -1, not a pause"},
        {R"({"casual": {"buttonPauseMin": 2, "buttonPauseMax": 1}})", "casual",
         "buttonPauseMin (2) is above buttonPauseMax (1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        // A new directory for each case, so that the case without a file cannot find one left by
        // another.
        TempDir dir;
        const auto file = dir / "profiles.json";
        if (c.text) testing_support::WriteFile(file, c.text);
        const sim::LoadedProfile loaded = sim::LoadPlayerProfile(file, c.name);
        EXPECT_FALSE(loaded.profile);
        EXPECT_THAT(loaded.error, HasSubstr(engine::Quote(file.string())));
        EXPECT_THAT(loaded.error, HasSubstr(c.problem));
        // Holds for the syntax error too, whose text comes from the JSON parser.
        EXPECT_EQ(loaded.error.find('\n'), std::string::npos);
    }
}

}  // namespace
