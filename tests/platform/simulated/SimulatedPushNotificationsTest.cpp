/*
 * Drives the simulated push service through its start, the permission prompt and presses on
 * notifications, and checks what it reports and in which frame. The fixture turns each signal and
 * each prompt answer into a line of one shared list, so a test can compare content and order at
 * once. Calls only queue their reports; a step of the world delivers them, which is why tests
 * check the list before and after stepping. One test also rebuilds the service over a data folder
 * to stand for later runs.
 */
#include "engine/Log.h"
#include "platform/simulated/SimulatedPushNotifications.h"

#include "support/TempDir.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kAppId = "5d0f7c2e-8a41-4b7e-9c3a-2f6e1b9d4a70";
constexpr const char* kUserId = "3f2b8c1e-6d4a-4e9b-a7c5-0e1d2f3a4b5c";

// Notes every report as one line, with the frame it came in.
struct PushSimulationTest : ::testing::Test, testing_support::TestWorld {
    using testing_support::TestWorld::Run;

    // Replaces any earlier instance and connects to all three signals before the test can call
    // Initialize, so no report is missed. The recorded lines are not cleared here; a test that
    // calls this repeatedly clears them itself.
    void Make(SimulatedPushSettings settings = {},
              std::shared_ptr<const DataFolder> folder = nullptr) {
        push = std::make_unique<SimulatedPushNotifications>(world, std::move(settings),
                                                            world.Log("push"), std::move(folder));
        push->notificationOpened.Connect([this](const NotificationOpenedResult& r) {
            Note("opened " + r.notification.title + "|" + r.notification.subtitle + "|" +
                 r.notification.body + "|" + r.actionId);
        });
        push->permissionChanged.Connect([this](PushPermission current, PushPermission previous) {
            // Written as previous->current, although the signal passes the current value first.
            // The numbers are the enumerators' values: the cases below show 0 for NotDetermined, 1
            // for Denied, 2 for Authorized and 3 for Provisional.
            Note("permission " + std::to_string(static_cast<int>(previous)) + "->" +
                 std::to_string(static_cast<int>(current)));
        });
        push->subscriptionChanged.Connect(
            [this](const PushSubscriptionState& current, const PushSubscriptionState& previous) {
                Note("subscription '" + previous.userId + "'->'" + current.userId + "' " +
                     (current.subscribed ? "subscribed" : "unsubscribed"));
            });
    }
    void Prompt() {
        // The answer goes both into its own list, for its value, and into the shared one, for its
        // place among the other reports.
        push->RequestPermission([this](PushPermission answer) {
            answers.push_back(answer);
            Note("answer " + std::to_string(static_cast<int>(answer)));
        });
    }
    void Note(std::string line) { heard.push_back(std::move(line)); }

    std::unique_ptr<SimulatedPushNotifications> push;
    std::vector<std::string> heard;
    std::vector<PushPermission> answers;
};

TEST_F(PushSimulationTest, TheFirstStartRegistersTheDeviceAtTheFrameEndAndASecondChangesNothing) {
    Make();
    push->Initialize(kAppId);
    push->Initialize("other");
    EXPECT_THAT(heard, IsEmpty());
    EXPECT_EQ(push->PushUserId(), "");
    world.Step(0.1f);
    EXPECT_THAT(heard, ElementsAre(std::string("subscription ''->'") + kUserId + "' unsubscribed"));
    EXPECT_EQ(push->PushUserId(), kUserId);
    // The second start is still recorded with its id, but has no other effect: one registration
    // was reported, and the next step adds none.
    EXPECT_THAT(push->initializedWith, ElementsAre(kAppId, "other"));
    world.Step(0.1f);
    EXPECT_EQ(heard.size(), 1u);
}

struct PromptCase {
    const char* name;
    PromptAnswer answer;
    PushPermission before;
    // Stays empty for an ignored prompt, whose callback is not called within the time the test
    // waits.
    std::optional<PushPermission> answered;  // none: never
    std::vector<std::string> reports;        // after the registration
    PushPermission after;
};

TEST_F(PushSimulationTest, ThePromptIsAnsweredByTheSettingAfterItsDelayOrAtOnceWhenSettled) {
    const std::string subscribed =
        std::string("subscription '") + kUserId + "'->'" + kUserId + "' subscribed";
    const PromptCase cases[] = {
        {"grant",
         PromptAnswer::Grant,
         PushPermission::NotDetermined,
         PushPermission::Authorized,
         {"permission 0->2", subscribed, "answer 2"},
         PushPermission::Authorized},
        {"deny",
         PromptAnswer::Deny,
         PushPermission::NotDetermined,
         PushPermission::Denied,
         {"permission 0->1", "answer 1"},
         PushPermission::Denied},
        {"ignore",
         PromptAnswer::Ignore,
         PushPermission::NotDetermined,
         std::nullopt,
         {},
         PushPermission::NotDetermined},
        {"granted before",
         PromptAnswer::Deny,
         PushPermission::Authorized,
         PushPermission::Authorized,
         {"answer 2"},
         PushPermission::Authorized},
        {"provisional before",
         PromptAnswer::Grant,
         PushPermission::Provisional,
         PushPermission::Provisional,
         {"answer 3"},
         PushPermission::Provisional},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        answers.clear();
        SimulatedPushSettings settings;
        settings.answer = c.answer;
        settings.permission = c.before;
        settings.answerDelay = 2;
        Make(settings);
        push->Initialize(kAppId);
        world.Step(0.25f);
        // Drops the registration report from the step above, so that only what the prompt causes
        // is compared.
        heard.clear();
        Prompt();
        // A settled permission is answered on the next step whatever the answer setting says. An
        // open one waits: with a delay of 2, nothing has come after 0.25 s, and the further 2 s
        // bring the total to 2.25 s, past the delay.
        const bool atOnce = c.before != PushPermission::NotDetermined;
        world.Step(0.25f);
        EXPECT_EQ(answers.empty(), !atOnce);
        Run(2, 0.25f);
        EXPECT_EQ(heard, c.reports);
        EXPECT_EQ(answers.empty() ? std::nullopt : std::optional(answers[0]), c.answered);
        EXPECT_EQ(push->Permission(), c.after);
        // Counts requests, so it is 1 even where the answer was already settled.
        EXPECT_EQ(push->prompts, 1);
    }
}

// In a data folder the device keeps the player's answer and its registration
// from run to run, as a phone does: a later run shows no prompt and reports
// no change, whether it owns the folder or only reads it.
TEST_F(PushSimulationTest, ADataFolderKeepsTheAnswerAndTheRegistrationForTheNextRun) {
    testing_support::TempDir dir;
    auto folder = std::make_shared<DataFolder>(dir.Path(), world.Log("platform"));
    SimulatedPushSettings settings;
    settings.answerDelay = 0;
    Make(settings, folder);
    push->Initialize(kAppId);
    Prompt();
    Run(2, 0.25f);
    EXPECT_EQ(push->promptsShown, 1);
    // Ends the first run; the folder object stays alive, and with it the ownership that the second
    // process runs into.
    push.reset();

    struct Owner {
        const char* name;
        std::shared_ptr<const DataFolder> folder;
    };
    // A second DataFolder on the same path while the first one lives gets no right to write, which
    // makes it the reader among the two later runs.
    const auto elsewhere = std::make_shared<DataFolder>(dir.Path(), world.Log("platform"));
    ASSERT_FALSE(elsewhere->Writable());
    for (const Owner& owner : {Owner{"its owner", folder}, Owner{"a second process", elsewhere}}) {
        SCOPED_TRACE(owner.name);
        heard.clear();
        answers.clear();
        // Asked again, this player would say no; the device does not ask.
        settings.answer = PromptAnswer::Deny;
        Make(settings, owner.folder);
        // Both values are there before Initialize, so they come from the folder and not from a new
        // registration.
        EXPECT_EQ(push->Permission(), PushPermission::Authorized);
        EXPECT_EQ(push->PushUserId(), kUserId);
        push->Initialize(kAppId);
        Prompt();
        Run(2, 0.25f);
        EXPECT_THAT(heard, ElementsAre("answer 2"));
        EXPECT_EQ(push->prompts, 1);
        // The request is counted in prompts, but none was shown, so the Deny setting had no chance
        // to apply.
        EXPECT_EQ(push->promptsShown, 0);
    }
}

TEST_F(PushSimulationTest, ASecondPromptBeforeTheAnswerGetsTheSameAnswerAndNoSecondChange) {
    SimulatedPushSettings settings;
    settings.answerDelay = 0;
    Make(settings);
    push->Initialize(kAppId);
    Prompt();
    Prompt();
    world.Step(0.1f);
    EXPECT_THAT(answers, ElementsAre(PushPermission::Authorized, PushPermission::Authorized));
    // Two callers get an answer, yet the permission changes once, so listeners must not hear a
    // second change.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "permission 0->2"), 1);
}

TEST_F(PushSimulationTest, APressBeforeTheStartLaunchedTheGameAndIsReportedOnceItStarts) {
    Make();
    push->OpenThroughNotification({"Come back", "", "Your car waits"});
    world.Step(0.1f);
    EXPECT_THAT(heard, IsEmpty());
    // The press is held back until the start; only Initialize makes it count as the launch.
    EXPECT_FALSE(push->LaunchedThroughNotification());
    push->Initialize(kAppId);
    EXPECT_TRUE(push->LaunchedThroughNotification());
    world.Step(0.1f);
    // Only the last line is checked, as the start brings reports of its own. The empty subtitle
    // leaves two bars together, and the empty action leaves the bar at the end.
    EXPECT_EQ(heard.back(), "opened Come back||Your car waits|");
}

TEST_F(PushSimulationTest, APressWhileRunningIsReportedAtTheFrameEndWithItsAction) {
    Make();
    push->Initialize(kAppId);
    world.Step(0.1f);
    heard.clear();
    push->OpenThroughNotification({"T", "S", "B"}, "play");
    EXPECT_THAT(heard, IsEmpty());
    world.Step(0.1f);
    EXPECT_THAT(heard, ElementsAre("opened T|S|B|play"));
    // The game was already running, so the press is reported but does not count as a launch.
    EXPECT_FALSE(push->LaunchedThroughNotification());
}

}  // namespace
}  // namespace platform
