/*
 * Drives OneSignalManager against a simulated push service and reads the results from the
 * analytics queue, the preferences, the log and PushEvents. PushWorld sets up the service and the
 * player's level before Made adds the manager, which starts the service at once and asks for
 * permission during a later run. Permission changes, prompt answers, subscriptions and opened
 * notifications then come back as signals, are announced on PushEvents and may become analytics
 * events. A flag in the preferences outlives a run and limits the reporting of permission changes
 * to the first one.
 */
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/ServiceRegistry.h"
#include "game/services/push/OneSignalManager.h"

#include "game/services/analytics/CoreWorld.h"
#include "support/TempDir.h"

#include "engine/resources/Resources.h"
#include "game/services/push/OneSignalSettings.h"
#include "game/services/push/PushEvents.h"
#include "platform/simulated/SimulatedPushNotifications.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::PromptAnswer;
using platform::PushPermission;
using StudioQuillon::OneSignalManager;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The id the manager starts the service with when a test leaves the settings resource alone.
constexpr const char* kGlobalId = "5d0f7c2e-8a41-4b7e-9c3a-2f6e1b9d4a70";
constexpr const char* kChinaId = "a8c3e6f1-2b7d-4d90-8e5a-6f1c3b9d2e47";
// The user id the simulated service registers the device under, seen in the tests as the ending of
// the onesig_ events.
constexpr const char* kUserId = "3f2b8c1e-6d4a-4e9b-a7c5-0e1d2f3a4b5c";
// Preference key that reads 1 once a permission change has been heard. It is set even when that
// change sent no event, and prompt answers leave it alone.
constexpr const char* kFlag = "notification_event_sent";

// A game world with an analytics core, a push service of the given settings
// (answering at once unless told otherwise) and the player on level index 4.
struct PushWorld : testing_support::CoreWorld {
    // The service is provided here, ahead of Made, because the manager starts it while it is being
    // added.
    explicit PushWorld(platform::SimulatedPushSettings pushSettings = Immediate()) {
        push = std::make_shared<platform::SimulatedPushNotifications>(world, pushSettings,
                                                                      world.Log("push"));
        world.Services().Provide<platform::PushNotifications>(push);
        // Events carry this index plus one, so 4 is reported as level 5.
        prefs->SetInt("cLevel", 4);
    }
    static platform::SimulatedPushSettings Immediate() {
        platform::SimulatedPushSettings settings;
        // With no delay the answer falls within the short runs the tests make.
        settings.answerDelay = 0;
        return settings;
    }
    // A player who answers a first prompt so, on a device an earlier run left so.
    static platform::SimulatedPushSettings Answering(PromptAnswer answer, PushPermission before) {
        platform::SimulatedPushSettings settings = Immediate();
        settings.answer = answer;
        settings.permission = before;
        return settings;
    }

    // Returns with the service started and the manager listening, but with no prompt yet. That
    // needs a Run.
    OneSignalManager& Made(std::string name = "OneSignal") {
        return world.CreateObject(std::move(name)).AddComponent<OneSignalManager>();
    }
    // The push events queued to analytics, as "type level".
    std::vector<std::string> Events() const {
        // Reads the queue in the order the events were added and keeps two type prefixes, so
        // whatever else the analytics core queues cannot upset the exact comparisons.
        std::vector<std::string> events;
        for (const auto& request : core->Queue()) {
            const auto record = nlohmann::json::parse(request.data);
            const std::string type = record["type"].get<std::string>();
            if (type.starts_with("push_") || type.starts_with("onesig_"))
                events.push_back(type + " " + std::to_string(record["level"].get<int>()));
        }
        return events;
    }
    // Drops the subscription events and nothing more. A push_notification_tapped event still
    // counts here, which the test of an opening's announcement relies on.
    std::vector<std::string> ConsentEvents() const {
        std::vector<std::string> consent;
        for (const std::string& event : Events())
            if (!event.starts_with("onesig_")) consent.push_back(event);
        return consent;
    }

    std::shared_ptr<platform::SimulatedPushNotifications> push;
};

// One permission history: the answer the player would give, the state found at the start, and the
// consent events and flag expected after the run.
struct PromptCase {
    const char* name;
    PromptAnswer answer;
    PushPermission before;  // what an earlier run left
    std::vector<std::string> events;
    int flag;
};

// Two sources feed the consent events. The prompt's result is reported by the state it ends in,
// whether or not a dialog appeared, and a change of state is reported once and sets the flag. With
// "granted now" both apply, giving two events and flag 1; with "denied before" nothing changes,
// giving one event and flag 0. Provisional and ephemeral states count as neither accepted nor
// rejected.
TEST(OneSignalManagerPrompt, EachAnswerIsReportedAtEveryStartByItsStateAndTheFlagOnlyByAChange) {
    const std::string accepted = "push_notification_accepted 5";
    const std::string rejected = "push_notification_rejected 5";
    const PromptCase cases[] = {
        // An answer that changes the permission is heard twice: as the answer and as the change.
        {"granted now",
         PromptAnswer::Grant,
         PushPermission::NotDetermined,
         {accepted, accepted},
         1},
        {"denied now", PromptAnswer::Deny, PushPermission::NotDetermined, {rejected, rejected}, 1},
        {"never answered", PromptAnswer::Ignore, PushPermission::NotDetermined, {}, 0},
        {"denied before", PromptAnswer::Grant, PushPermission::Denied, {rejected}, 0},
        {"authorized before", PromptAnswer::Deny, PushPermission::Authorized, {accepted}, 0},
        {"provisional", PromptAnswer::Grant, PushPermission::Provisional, {}, 0},
        {"ephemeral", PromptAnswer::Grant, PushPermission::Ephemeral, {}, 0},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.name);
        PushWorld t(PushWorld::Answering(c.answer, c.before));
        t.Made();
        // Making the manager must not ask yet; the request comes during the run.
        EXPECT_EQ(t.push->prompts, 0);
        t.Run(0.5);
        // Counts requests to the service, not dialogs: it is 1 even where permission was settled
        // before and the player sees nothing.
        EXPECT_EQ(t.push->prompts, 1);
        EXPECT_EQ(t.ConsentEvents(), c.events);
        EXPECT_EQ(t.prefs->GetInt(kFlag), c.flag);
    }
}

TEST(OneSignalManagerPrompt, ASecondRunWithPermissionGrantedReportsTheAnswerAgainAndNoChange) {
    platform::SimulatedPushSettings settings = PushWorld::Immediate();
    settings.permission = PushPermission::Authorized;
    PushWorld t(settings);
    // Stands for the change an earlier run already reported.
    t.prefs->SetInt(kFlag, 1);
    t.Made();
    t.Run(0.5);
    // The new state comes first and the old one second, so this is a withdrawal of permission.
    // With the flag set it adds no rejected event, and the single accepted one comes from the
    // prompt's result.
    t.push->permissionChanged.Emit(PushPermission::Denied, PushPermission::Authorized);
    EXPECT_THAT(t.ConsentEvents(), ElementsAre("push_notification_accepted 5"));
}

// A single permission change, with the flag as it stood before. No flag is expected here because
// it must be 1 after every case.
struct ChangeCase {
    int flagBefore;
    PushPermission current;
    std::vector<std::string> events;
};

TEST(OneSignalManagerPermission, OnlyTheFirstChangeOfTheDevicesLifeIsReportedWhateverItsState) {
    const ChangeCase cases[] = {
        {0, PushPermission::NotDetermined, {}},
        {0, PushPermission::Denied, {"push_notification_rejected 5"}},
        {0, PushPermission::Authorized, {"push_notification_accepted 5"}},
        {0, PushPermission::Provisional, {}},
        {0, PushPermission::Ephemeral, {}},
        {1, PushPermission::Denied, {}},
        {1, PushPermission::Authorized, {}},
    };
    for (const ChangeCase& c : cases) {
        // Puts both inputs into one number for the failure message: Authorized is 2, so with the
        // flag set it shows as 12.
        SCOPED_TRACE(static_cast<int>(c.current) + 10 * c.flagBefore);
        // Never answered, so only the changes the test makes are heard.
        platform::SimulatedPushSettings settings;
        settings.answer = PromptAnswer::Ignore;
        PushWorld t(settings);
        // A flag of 0 is left unwritten, so those cases run with the key absent, as on a new
        // device.
        if (c.flagBefore) t.prefs->SetInt(kFlag, c.flagBefore);
        t.Made();
        // Sent before any run, so no prompt result can mix with the change under test.
        t.push->permissionChanged.Emit(c.current, PushPermission::NotDetermined);
        EXPECT_EQ(t.ConsentEvents(), c.events);
        // Also holds for NotDetermined, Provisional and Ephemeral, which send nothing: the first
        // change uses up the report whatever its state.
        EXPECT_EQ(t.prefs->GetInt(kFlag), 1);
    }
}

TEST(OneSignalManagerPermission, AFirstChangeToNotDeterminedHidesALaterDenial) {
    platform::SimulatedPushSettings settings;
    settings.answer = PromptAnswer::Ignore;
    PushWorld t(settings);
    t.Made();
    // Sends no event but sets the flag, so the denial on the next line is no longer a first change
    // and stays unreported.
    t.push->permissionChanged.Emit(PushPermission::NotDetermined, PushPermission::Denied);
    t.push->permissionChanged.Emit(PushPermission::Denied, PushPermission::NotDetermined);
    EXPECT_THAT(t.ConsentEvents(), IsEmpty());
}

// For tests that share the usual player: permission not yet determined, and a prompt granted
// without delay.
struct OneSignalManagerTest : ::testing::Test {
    // The string slots of the last push event, as "key=value".
    std::vector<std::string> TappedTexts() const {
        // Takes the last record in the queue, so call it right after the tap was sent and before
        // anything else can be queued.
        const auto record = nlohmann::json::parse(t.core->Queue().back().data);
        std::vector<std::string> texts;
        for (int slot = 1; slot <= 3; ++slot) {
            const std::string n = std::to_string(slot);
            texts.push_back(record["key_string" + n].get<std::string>() + "=" +
                            record["value_string" + n].get<std::string>());
        }
        return texts;
    }

    PushWorld t;
};

TEST_F(OneSignalManagerTest, ATapSendsItsTitleSubtitleAndBodyInThatOrder) {
    t.Made();
    t.Run(0.5);
    // The subtitle is empty on purpose: its slot must still be sent, with an empty value, so that
    // the body stays in the third.
    t.push->OpenThroughNotification({"Come back", "", "Your car waits"});
    // The opening reaches the manager during this step, not inside the call above.
    t.world.Step(0.01f);
    EXPECT_EQ(t.Events().back(), "push_notification_tapped 5");
    EXPECT_THAT(TappedTexts(), ElementsAre("header=Come back", "subtitle=", "text=Your car waits"));
    EXPECT_EQ(t.log->Count("Notification opened event from callback osm"), 1);
}

TEST_F(OneSignalManagerTest, ATapThatLaunchedTheGameIsReportedOnceTheServiceStarts) {
    // Opened before there is a manager to hear it. The service has to hold the opening until it is
    // started.
    t.push->OpenThroughNotification({"Race day", "Level 5", "Beat the rivals"});
    t.Made();
    t.world.Step(0.01f);
    EXPECT_TRUE(t.push->LaunchedThroughNotification());
    // Looks anywhere in the list, because the start queues other push events around the tap.
    EXPECT_THAT(t.Events(), ::testing::Contains("push_notification_tapped 5"));
}

TEST_F(OneSignalManagerTest, ASubscriptionChangeSendsTheDevicesPushUserId) {
    t.Made();
    t.world.Step(0.01f);
    // The registration at the start, then the grant that subscribes the device.
    EXPECT_EQ(t.Events().front(), std::string("onesig_") + kUserId + " 5");
    // Changed after the start to show that the level is read when the event is sent: 8 gives 9,
    // not the 5 of the first event.
    t.prefs->SetInt("cLevel", 8);
    t.push->subscriptionChanged.Emit({"other-user", true, "token", false}, {});
    EXPECT_EQ(t.Events().back(), "onesig_other-user 9");
}

TEST_F(OneSignalManagerTest, TheServiceIsStartedWithTheGlobalIdAndLaunchLinksLeaveTheGame) {
    t.Made();
    // Checked without a step, so the start must happen while the component is being added.
    EXPECT_THAT(t.push->initializedWith, ElementsAre(kGlobalId));
    EXPECT_EQ(t.push->launchUrlsInApp, false);
}

TEST_F(OneSignalManagerTest, AStartAfterTheBootRoutersIsAcceptedAndTheManagerHearsAsBefore) {
    // Starts the service before the manager exists, as a boot router would. The manager's own
    // start is then a second one with the same id, and both are recorded.
    t.push->Initialize(kGlobalId);
    t.Made();
    t.Run(0.5);
    EXPECT_THAT(t.push->initializedWith, ElementsAre(kGlobalId, kGlobalId));
    const std::string subscription = std::string("onesig_") + kUserId + " 5";
    // The registration and the grant's subscription, once each.
    EXPECT_THAT(t.Events(), ElementsAre(subscription, "push_notification_accepted 5", subscription,
                                        "push_notification_accepted 5"));
}

TEST_F(OneSignalManagerTest, ASecondManagerRemovesItselfSoNothingIsAskedOrHeardTwice) {
    OneSignalManager& first = t.Made();
    // The copy goes through the same creation as the first but must neither start the service nor
    // ask. One start and one prompt are expected below.
    t.Made("OneSignal (copy)");
    t.Run(0.5);
    EXPECT_EQ(OneSignalManager::Instance(), &first);
    EXPECT_EQ(t.world.Objects().FindObjectsOfType<OneSignalManager>().size(), 1u);
    EXPECT_EQ(t.push->initializedWith.size(), 1u);
    EXPECT_EQ(t.push->prompts, 1);
    t.push->OpenThroughNotification({"T", "S", "B"});
    t.world.Step(0.01f);
    const std::vector<std::string> events = t.Events();
    // A count rather than a search, because a copy still listening would send the same tap a
    // second time.
    EXPECT_EQ(std::count(events.begin(), events.end(), "push_notification_tapped 5"), 1);
}

// A settings file and its outcome. No resource means that no file is written, no startedWith means
// that the service must stay unstarted, and a null logged leaves the log unchecked.
struct IdCase {
    std::optional<std::string> resource;
    std::optional<std::string> startedWith;
    const char* logged;
};

TEST(OneSignalManagerSettings, TheChosenIdMustBeAPushAppIdOrTheServiceIsNotStarted) {
    // Both ids as JSON members without the enclosing braces, so that a case can put isChina in
    // front of them.
    const std::string ids =
        std::string(R"("globalId": ")") + kGlobalId + R"(", "chinaId": ")" + kChinaId + "\"";
    // The malformed ids each break one rule: a last group one digit short, an underscore for a
    // hyphen, and a letter g among the hex digits. A missing China id reads as empty and does not
    // fall back to the global one. An isChina that is no boolean is logged and the global id is
    // used; its upper-case digits are accepted and passed on unchanged.
    const IdCase cases[] = {
        {"{\"isChina\": true, " + ids + "}", kChinaId, nullptr},
        {R"({"isChina": false, "globalId": "5d0f7c2e-8a41-4b7e-9c3a-2f6e1b9d4a7"})", std::nullopt,
         "the global push id \"5d0f7c2e-8a41-4b7e-9c3a-2f6e1b9d4a7\" is no application id"},
        {R"({"isChina": true, "globalId": "5d0f7c2e-8a41-4b7e-9c3a-2f6e1b9d4a70"})", std::nullopt,
         "the China push id \"\" is no application id"},
        {R"({"globalId": "5d0f7c2e_8a41-4b7e-9c3a-2f6e1b9d4a70"})", std::nullopt,
         "is no application id"},
        {R"({"globalId": "5d0f7c2e-8a41-4b7e-9c3a-2f6e1b9d4g70"})", std::nullopt,
         "is no application id"},
        {R"({"isChina": "yes", "globalId": "5D0F7C2E-8A41-4B7E-9C3A-2F6E1B9D4A70"})",
         "5D0F7C2E-8A41-4B7E-9C3A-2F6E1B9D4A70", "\"isChina\" is not a boolean"},
        {std::nullopt, std::nullopt, "no push settings \"OneSignalSettings\""},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.resource.value_or("no resource"));
        PushWorld t;
        testing_support::TempDir folder;
        if (c.resource) testing_support::WriteFile(folder / "OneSignalSettings.json", *c.resource);
        // Set before the manager is made, since it reads its settings as it starts.
        engine::Resources::Of(t.world).SetFolder(folder.Path());
        t.Made();
        t.Run(0.5);
        if (c.startedWith) {
            EXPECT_THAT(t.push->initializedWith, ElementsAre(*c.startedWith));
            EXPECT_EQ(t.push->prompts, 1);
        } else {
            EXPECT_THAT(t.push->initializedWith, IsEmpty());
            // The run has passed by now, so a refused id suppresses the later prompt as well as
            // the start.
            EXPECT_EQ(t.push->prompts, 0);
            EXPECT_THAT(t.Events(), IsEmpty());
        }
        if (c.logged) {
            EXPECT_TRUE(t.log->Contains(c.logged)) << c.logged;
        }
    }
}

// What the manager announced on PushEvents, as "prompted", "permission 2 from
// 0", "opened <title>" or "subscription <user id> subscribed", each with the
// consent events analytics had got by then.
struct Announced {
    // The handlers keep this object's address and a reference to the world, so it must stay where
    // it was built and must not outlive the world.
    explicit Announced(PushWorld& t) {
        auto& events = StudioQuillon::PushEvents::Of(t.world);
        // The count is taken at the moment of the announcement. An announcement made before its
        // own analytics event therefore shows the number without that event.
        auto add = [this, &t](std::string line) {
            lines.push_back(line + " after " + std::to_string(t.ConsentEvents().size()));
        };
        connections.push_back(events.prompted.ConnectScoped([add] { add("prompted"); }));
        connections.push_back(
            events.permissionChanged.ConnectScoped([add](PushPermission now, PushPermission was) {
                add("permission " + std::to_string(static_cast<int>(now)) + " from " +
                    std::to_string(static_cast<int>(was)));
            }));
        connections.push_back(events.notificationOpened.ConnectScoped(
            [add](const platform::PushNotification& opened) { add("opened " + opened.title); }));
        connections.push_back(events.subscriptionChanged.ConnectScoped(
            [add](const platform::PushSubscriptionState& now) {
                add("subscription " + now.userId + (now.subscribed ? " subscribed" : ""));
            }));
    }

    std::vector<std::string> lines;
    // Held for as long as the lines the handlers write to. Declared after them, they are destroyed
    // first.
    std::vector<engine::Connection> connections;
};

// The flag is the value before the start, unlike in PromptCase, and the lines are the whole
// expected sequence.
struct AnnouncedCase {
    const char* name;
    PromptAnswer answer;
    PushPermission before;  // what an earlier run left
    int flag;
    std::vector<std::string> lines;
};

// Announced before analytics hears of it, and whether analytics does or not.
TEST(OneSignalManagerEvents, WhatTheServiceReportsIsAnnouncedFirstAndAPromptOnlyWhenOneIsShown) {
    const std::string registered = std::string("subscription ") + kUserId;
    // In "granted now" the change is announced at 0, then its accepted event is sent, so the
    // subscription that follows reads 1. With the flag set long ago no event is sent for the
    // change and the subscription still reads 0. In the last two cases the permission was settled
    // before, so the service is asked but no "prompted" line appears.
    const AnnouncedCase cases[] = {
        {"granted now",
         PromptAnswer::Grant,
         PushPermission::NotDetermined,
         0,
         {"prompted after 0", registered + " after 0", "permission 2 from 0 after 0",
          registered + " subscribed after 1"}},
        {"granted now, the flag set long ago",
         PromptAnswer::Grant,
         PushPermission::NotDetermined,
         1,
         {"prompted after 0", registered + " after 0", "permission 2 from 0 after 0",
          registered + " subscribed after 0"}},
        {"never answered",
         PromptAnswer::Ignore,
         PushPermission::NotDetermined,
         0,
         {"prompted after 0", registered + " after 0"}},
        {"authorized before",
         PromptAnswer::Grant,
         PushPermission::Authorized,
         0,
         {registered + " subscribed after 0"}},
        {"denied before",
         PromptAnswer::Grant,
         PushPermission::Denied,
         0,
         {registered + " after 0"}},
    };
    for (const AnnouncedCase& c : cases) {
        SCOPED_TRACE(c.name);
        PushWorld t(PushWorld::Answering(c.answer, c.before));
        if (c.flag) t.prefs->SetInt(kFlag, c.flag);
        // Listens before the manager is made, so nothing announced from its start onwards is
        // missed.
        Announced announced(t);
        t.Made();
        t.Run(0.5);
        EXPECT_EQ(announced.lines, c.lines);
    }
}

TEST(OneSignalManagerEvents, AnOpeningIsAnnouncedBeforeItsTapIsSent) {
    PushWorld t;
    t.Made();
    t.Run(0.5);
    // Connected after the run, which leaves the start's announcements out and the opening as the
    // single line.
    Announced announced(t);
    t.push->OpenThroughNotification({"Come back", "", "Your car waits"});
    t.world.Step(0.01f);
    // The 2 are the accepted events for the change and the answer. The tap would count as well, so
    // 3 would mean it was sent before the announcement.
    EXPECT_THAT(announced.lines, ElementsAre("opened Come back after 2"));
    EXPECT_EQ(t.Events().back(), "push_notification_tapped 5");
}

}  // namespace
