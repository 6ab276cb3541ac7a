/*
 * Drives the start-up screen from the loader through the consent panel into the first game scene.
 * ConsentWorld loads the start-up scene against a server that holds the open request, and each
 * test then raises the open callback itself with the answer it wants. Without consent needed the
 * game scene is loaded; otherwise the panel is built from the core's open response, and PLAY
 * records the consent and loads the scene. Most input goes through the pointer, as a press and a
 * release in separate frames. Scene loads and the state of PLAY settle on a later step, so the
 * steps between actions matter.
 */
#include "engine/InputState.h"
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "game/services/consent/VelmoraUI.h"

#include "game/services/analytics/CoreWorld.h"

#include "support/LocalHttpServer.h"

#include "engine/Quote.h"
#include "engine/Transform.h"
#include "engine/ui/Text.h"
#include "game/services/analytics/Endpoints.h"
#include "game/services/analytics/Velmora.h"
#include "game/services/analytics/VelmoraCallbacks.h"
#include "game/services/consent/GDPRNavigationButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_support::CoreWorld;
using VelmoraSDK::VelmoraCallbacks;
using VelmoraSDK::VelmoraUI;

constexpr float kFrame = 1.0f / 60.0f;

// A service that holds the start-up's open request unanswered, so that the
// tests raise the callbacks themselves.
struct SilentService {
    // In a base class listed before CoreWorld, so the server is running when CoreWorld's
    // constructor is given its address and is destroyed after that world.
    testing_support::LocalHttpServer server;
};

// The start-up scene as a loader and its indicator, then an empty first game
// scene; the loader has started the SDK once the first frame has run.
struct ConsentWorld : SilentService, CoreWorld {
    ConsentWorld() : CoreWorld(server.Url("/hold")) {
        world.Scenes().AddScene({"Startup", {}, nlohmann::json::parse(R"({"objects": [
                {"name": "loader"},
                {"name": "Loader", "components": [{"type": "VelmoraUI"}]}]})")});
        world.Scenes().AddScene({"Boot", {}, nlohmann::json::parse(R"({"objects": []})")});
        world.Scenes().LoadScene(0);
        // The loaded scene's objects exist after this step, so the instance is read after it and
        // not before.
        world.Step(kFrame);
        ui = VelmoraUI::Instance();
        // Notes the address of each request queued from here on; what the SDK queued while
        // starting is not in the list.
        queued = core->requestQueued.ConnectScoped(
            [this](const VelmoraSDK::VelmoraRequest& request) { urls.push_back(request.url); });
        // Filled in place of a server's answer. The panel takes its texts when it is built, so a
        // test that wants other values must set them before Open.
        auto& answer = core->openResponse;
        answer.gdpr_body_text = "We care about your data.";
        answer.gdpr_option_1 = "Terms";
        answer.gdpr_option_2 = "Privacy";
        answer.gdpr_option_3 = "Ads";
        answer.gdpr_option_1_data = {"OPEN_PAGE", "The terms, in full."};
        // The one option of the three that leads to the browser; the others have pages of their
        // own.
        answer.gdpr_option_2_data = {"OPEN_URL", "https://publisher.example/privacy"};
        answer.gdpr_option_3_data = {"OPEN_PAGE", "How ads use your data."};
    }

    void Open(bool consentNeeded) {
        // The stored answer and the callback's argument are kept in agreement, as the screen is
        // told through both.
        core->openResponse.consent_required = consentNeeded;
        VelmoraCallbacks::Of(world).onOpen.Emit(consentNeeded);
    }

    // Below the consent screen's root, shown or not.
    engine::SceneObject& Element(std::string_view path) {
        // Needs a panel, so Open(true) must have been called before.
        engine::Transform* found = ui->gdprUI->Transform().Find(path);
        // A wrong path ends the test with its name in the message, where a null would crash at the
        // first use.
        if (!found) throw std::runtime_error("no element " + std::string(path));
        return found->Owner();
    }
    // Takes the parents into account: an element that is itself active does not count as shown
    // inside a hidden panel.
    bool Shown(std::string_view path) { return Element(path).ActiveInHierarchy(); }

    // A finger on the middle of the element's first graphic, lifted a frame later.
    void Tap(engine::SceneObject& element) {
        const engine::Vector2 at =
            element.GetComponentInChildren<engine::Graphic>()->ScreenRect().Center();
        // Press and release each get a frame of their own; both within one frame might not be seen
        // as a tap. A tap therefore advances the world by two frames.
        world.Input().PressPointer(at);
        world.Step(kFrame);
        world.Input().ReleasePointer();
        world.Step(kFrame);
    }
    void Tap(std::string_view path) { Tap(Element(path)); }

    bool PlayUsable() const { return ui->playBtn->interactable; }
    // Picks the consent requests out of all those queued, by the address the core builds for that
    // endpoint.
    std::vector<std::string> GdprUrls() const {
        std::vector<std::string> gdpr;
        for (const std::string& url : urls)
            if (url == core->Url(VelmoraSDK::Endpoints::kGdpr)) gdpr.push_back(url);
        return gdpr;
    }

    VelmoraUI* ui = nullptr;
    std::vector<std::string> urls;
    // Declared last, so the connection ends before the list that its handler writes to. It is
    // optional because it can be made only once the core's world is set up.
    std::optional<engine::Connection> queued;
};

bool Logged(const CoreWorld& t, std::string_view line) {
    // The whole line must match, unlike the log's own Contains, which accepts a part.
    for (const auto& entry : t.log->Lines())
        if (entry.text == line) return true;
    return false;
}

TEST(VelmoraUITest, TheFirstFrameShowsTheLoaderAsksForSixtyFramesAndStartsTheSdkAsTheLoader) {
    ConsentWorld t;
    ASSERT_NE(t.ui, nullptr);
    EXPECT_EQ(t.world.TargetFrameRate(), 60);
    ASSERT_TRUE(t.ui->loaderUI);
    // The indicator is the object named loader in lower case, not the Loader that carries the
    // component.
    EXPECT_EQ(t.ui->loaderUI->name, "loader");
    EXPECT_TRUE(t.ui->loaderUI->ActiveSelf());
    // The two values with which the loader starts the SDK.
    EXPECT_FALSE(t.core->isOldUser);
    EXPECT_TRUE(t.core->gdprSupported);
}

TEST(VelmoraUITest, TheStartUpsCallbacksAreLoggedWithTheirOwnLines) {
    ConsentWorld t;
    auto& callbacks = VelmoraCallbacks::Of(t.world);
    callbacks.onInitialized.Emit();
    callbacks.onRemoteConfigLoaded.Emit();
    EXPECT_TRUE(Logged(t, "Velmora Initialized"));
    EXPECT_TRUE(Logged(t,
                       "Velmora Remote Config Loaded, we can retrieve configuration params via "
                       "RemoteConfig.GetInstance().Get() or other variant methods.."));
}

TEST(VelmoraUITest, WithoutConsentTheFirstGameSceneLoadsInTheSameStepAndNothingIsBuilt) {
    ConsentWorld t;
    t.Open(false);
    EXPECT_TRUE(Logged(t, "Velmora Open Result, we can start the game or show gdpr -> False"));
    // The load is asked for inside the callback but carried out by the next step, so the start-up
    // scene's objects can still be examined here.
    EXPECT_TRUE(t.world.Scenes().HasPendingLoad());
    EXPECT_FALSE(t.ui->gdprUI);
    EXPECT_EQ(t.world.Objects().Find("VelmoraCanvas"), nullptr);
    t.world.Step(kFrame);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 1);
    EXPECT_TRUE(t.GdprUrls().empty());
}

TEST(VelmoraUITest, ConsentNeededBuildsTheScreenFromTheAnswerInUseInPlaceOfTheLoader) {
    ConsentWorld t;
    t.Open(true);
    EXPECT_TRUE(Logged(t, "Velmora Open Result, we can start the game or show gdpr -> True"));
    EXPECT_FALSE(t.world.Scenes().HasPendingLoad());
    EXPECT_FALSE(t.ui->loaderUI->ActiveSelf());
    ASSERT_TRUE(t.ui->gdprUI);
    EXPECT_EQ(t.ui->gdprUI->name, "gdpr");
    EXPECT_NE(t.world.Objects().Find("EventSystem"), nullptr);
    EXPECT_NE(t.world.Objects().Find("VelmoraCanvas/gdpr/main"), nullptr);
    EXPECT_TRUE(t.Shown("main"));
    EXPECT_EQ(t.Element("main/body").GetComponent<engine::Text>()->text,
              "We care about your data.");
    const std::vector<std::string> labels = {"Terms", "Privacy", "Ads"};
    const std::vector<std::string> pages = {"The terms, in full.", "", "How ads use your data."};
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        SCOPED_TRACE("option " + n);
        EXPECT_EQ(t.Element("main/option_" + n + "/label").GetComponent<engine::Text>()->text,
                  labels[i - 1]);
        EXPECT_FALSE(t.Shown("page" + n));
        // A page is built for option 2 as well, although its arrow does not show it; its body then
        // holds the address. The empty text in pages is a filler that keeps the other two at their
        // places.
        EXPECT_EQ(t.Element("page" + n + "/body").GetComponent<engine::Text>()->text,
                  i == 2 ? "https://publisher.example/privacy" : pages[i - 1]);
        EXPECT_NE(t.Element("page" + n).Transform().Find("page" + n + "_back"), nullptr);
    }
    ASSERT_EQ(t.ui->toggles.size(), 3u);
    for (const auto& toggle : t.ui->toggles) EXPECT_FALSE(toggle->isOn);
    // Compares addresses, so it has to be the same object and not another of that name.
    EXPECT_EQ(&t.ui->playBtn->Owner(), &t.Element("main/play"));
    EXPECT_FALSE(t.PlayUsable());
}

TEST(VelmoraUITest, PlayIsUsableExactlyWhileEverySwitchIsOn) {
    ConsentWorld t;
    t.Open(true);
    t.world.Step(kFrame);
    // Two switches of three, with the middle one left off, so PLAY has to look at more than the
    // first or the last.
    t.Tap("main/option_1/switch");
    t.Tap("main/option_3/switch");
    EXPECT_TRUE(t.ui->toggles[0]->isOn);
    EXPECT_TRUE(t.ui->toggles[2]->isOn);
    EXPECT_FALSE(t.PlayUsable());
    // A press on PLAY while it is not usable does nothing.
    t.Tap("main/play");
    EXPECT_TRUE(t.GdprUrls().empty());
    EXPECT_FALSE(t.world.Scenes().HasPendingLoad());

    t.ui->toggles[1]->Switch();
    // Switching does not touch PLAY by itself; its state is worked out again in the next frame,
    // hence the step before it becomes usable.
    EXPECT_FALSE(t.PlayUsable());
    t.world.Step(kFrame);
    EXPECT_TRUE(t.PlayUsable());

    t.Tap("main/option_1/switch");
    EXPECT_FALSE(t.ui->toggles[0]->isOn);
    // No further step is needed here, as the tap has already run two frames.
    EXPECT_FALSE(t.PlayUsable());
}

TEST(VelmoraUITest, ASwitchSlidesItsHandleAcrossAndShowsTheBackgroundOfItsSide) {
    ConsentWorld t;
    t.Open(true);
    t.world.Step(kFrame);
    auto& toggle = *t.ui->toggles[0];
    // A copy of the position before the tap, since the handle is moved afterwards.
    const engine::Vector3 off = toggle.handle->LocalPosition();
    EXPECT_TRUE(toggle.offImage->enabled);
    EXPECT_FALSE(toggle.onImage->enabled);
    t.Tap(toggle.Owner());
    // The background changes at once, while the handle is still on its way.
    EXPECT_TRUE(toggle.onImage->enabled);
    EXPECT_FALSE(toggle.offImage->enabled);
    // 1 / speed seconds are enough for the whole slide, and the extra tenth allows for the length
    // of a frame. The handle must then be exactly at its end position, not merely near it.
    t.Run(1.0 / toggle.speed + 0.1);
    EXPECT_EQ(toggle.handle->LocalPosition(), toggle.onPosition);
    EXPECT_NE(toggle.onPosition, off);
}

TEST(VelmoraUITest, AnOpenPageOptionShowsItsPageAndItsBackButtonReturnsToTheMainPanel) {
    ConsentWorld t;
    t.Open(true);
    // Option 2 is left out because its action opens an address and not a page.
    for (int i : {1, 3}) {
        const std::string page = "page" + std::to_string(i);
        SCOPED_TRACE(page);
        t.Tap("main/option_" + std::to_string(i) + "/arrow");
        EXPECT_TRUE(t.Shown(page));
        EXPECT_FALSE(t.Shown("main"));
        // The back button's name repeats its page's name, as in page1/page1_back.
        t.Tap(page + "/" + page + "_back");
        EXPECT_FALSE(t.Shown(page));
        EXPECT_TRUE(t.Shown("main"));
    }
    EXPECT_TRUE(t.host.browser->Opened().empty());
}

TEST(VelmoraUITest, AnyOtherActionOpensOnlyAWebAddressInTheBrowserAndLeavesTheScreenAsItIs) {
    struct Case {
        std::string action;
        std::string data;
        bool opened;
    };
    const std::vector<Case> cases = {
        {"OPEN_URL", "https://publisher.example/privacy", true},
        {"", "http://publisher.example/terms", true},
        {"open_page", "HTTPS://PUBLISHER.EXAMPLE/", true},
        {"OPEN_URL", "javascript:alert(1)", false},
        {"OPEN_URL", "file:///etc/passwd", false},
        {"OPEN_URL", "intent://settings#Intent;end", false},
        {"OPEN_URL", "https://", false},
        {"OPEN_URL", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action + " " + c.data);
        // A new world for each case, so the browser's list and the log hold that case alone.
        ConsentWorld t;
        t.core->openResponse.gdpr_option_2_data = {c.action, c.data};
        t.Open(true);
        t.Tap("main/option_2/arrow");
        EXPECT_EQ(t.host.browser->Opened(),
                  c.opened ? std::vector<std::string>{c.data} : std::vector<std::string>{});
        // The line must be there exactly when the address was refused; an address that was opened
        // must not be reported.
        EXPECT_EQ(Logged(t, "the consent option's address " + engine::Quote(c.data) +
                                " is no web address; not opened"),
                  !c.opened);
        EXPECT_TRUE(t.Shown("main"));
        for (const char* page : {"page1", "page2", "page3"}) EXPECT_FALSE(t.Shown(page));
    }
}

TEST(VelmoraUITest, PlayRecordsTheConsentOnceAndLoadsTheFirstGameSceneOnce) {
    ConsentWorld t;
    t.Open(true);
    t.world.Step(kFrame);
    EXPECT_FALSE(VelmoraSDK::Velmora::UserGDPRConsent());
    for (int i = 1; i <= 3; ++i) t.Tap("main/option_" + std::to_string(i) + "/switch");
    // PLAY becomes usable in the frame after the last switch is on, so one passes before it is
    // pressed.
    t.world.Step(kFrame);
    // Taken before the press, so the later check counts the loads caused by PLAY and not the one
    // of the start-up scene.
    const int loadsBefore = t.world.Scenes().LoadCount();

    t.world.Input().PressPointer(
        t.ui->playBtn->Owner().GetComponent<engine::Graphic>()->ScreenRect().Center());
    t.world.Step(kFrame);
    t.world.Input().ReleasePointer();
    t.world.Step(kFrame);
    ASSERT_EQ(t.GdprUrls().size(), 1u);
    const auto record = t.Last();
    EXPECT_EQ(record["gdpr_ad_consent"], true);
    EXPECT_EQ(record["gdpr_analytics_consent"], true);
    EXPECT_EQ(record["gdpr_privacy_consent"], true);
    EXPECT_EQ(record["idfv"], t.core->idfv);
    const auto names = CoreWorld::Names(record);
    // The three answers come after everything else in the record, in this order.
    EXPECT_THAT(
        std::vector<std::string>(names.end() - 3, names.end()),
        testing::ElementsAre("gdpr_ad_consent", "gdpr_analytics_consent", "gdpr_privacy_consent"));
    EXPECT_TRUE(VelmoraSDK::Velmora::UserGDPRConsent());
    // With the consent given the stored answer no longer asks for it, so a later look at it would
    // not bring the screen back.
    EXPECT_FALSE(t.core->GetOpenResponse().consent_required);
    EXPECT_FALSE(t.ui->gdprUI->ActiveSelf());
    EXPECT_TRUE(t.world.Scenes().HasPendingLoad());

    // A second press before the load lands: nothing more.
    t.ui->playBtn->onClick.Invoke();
    t.world.Step(kFrame);
    EXPECT_EQ(t.GdprUrls().size(), 1u);
    EXPECT_EQ(t.world.Scenes().LoadCount(), loadsBefore + 1);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 1);
}

TEST(VelmoraUITest, WithoutACoreTheScreenStillLeadsIntoTheGameAndSaysTheConsentIsNotRecorded) {
    ConsentWorld t;
    t.world.Destroy(t.core->Owner());
    t.world.Step(kFrame);
    // Raised directly, because Open writes to the core's response and the core has just been
    // destroyed.
    VelmoraCallbacks::Of(t.world).onOpen.Emit(true);
    EXPECT_TRUE(Logged(t, "no analytics core: the consent screen shows no texts"));
    ASSERT_TRUE(t.ui->playBtn);
    // Without the core the panel has no texts, but its switches still work and PLAY still depends
    // on them.
    for (const auto& toggle : t.ui->toggles) toggle->Switch();
    // The frame in which PLAY becomes usable; without it Press would find the button still
    // unusable.
    t.world.Step(kFrame);
    EXPECT_TRUE(t.ui->playBtn->Press());
    EXPECT_TRUE(Logged(t, "no analytics core: the consent is not recorded"));
    t.world.Step(kFrame);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 1);
}

}  // namespace
