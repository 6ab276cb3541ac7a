/*
 * Checks the calls a scene file attaches to a button's or toggle's event, and how they mix with
 * listeners added in code. Load turns lists of calls into a small scene, where each call names a
 * target path, a component and an operation registered in SetUp. The tests then fire the event and
 * read what the receivers noted. Calls are resolved while the scene loads, so a bad one shows up
 * in the log before the event is ever fired. After that the tests follow the calls through
 * failures, destroyed targets and copied panels.
 */
#include "engine/ComponentRegistry.h"
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Button;
using engine::SceneObject;
using engine::Toggle;
using nlohmann::json;
using ::testing::ElementsAre;

// The component the calls go to: Note records its argument in order, and Fail throws, to show what
// the event does with a failing call.
struct Receiver : engine::Behaviour {
    std::vector<std::string> notes;
    void Note(std::string argument) { notes.push_back(argument); }
    void Fail() { throw std::runtime_error("no route"); }
};

json Call(std::string target, std::string operation, std::string argument = "") {
    json call{{"target", target}, {"component", "Receiver"}, {"operation", operation}};
    // The key is written just when an argument is given, so a call can be left without one and
    // take the event's value instead.
    if (!argument.empty()) call["argument"] = argument;
    return call;
}

// A panel holding a button and the receiver its calls go to, and a receiver outside it.
struct UiEventTest : ::testing::Test {
    testing_support::TestWorld t;

    // Runs before each test body, and so before any Load: the scene refers to the component and
    // its operations by these names.
    void SetUp() override {
        t.world.Registry()
            .Register<Receiver>("Receiver")
            .Operation("Note", &Receiver::Note)
            .Operation("Fail", &Receiver::Fail);
    }

    // The button comes before Panel/Inner and Outer in the scene, so its calls name objects that
    // are listed after it and must still be found.
    void Load(json onClick, json onValueChanged = json::array()) {
        json panel{{"name", "Panel"},
                   {"children",
                    {{{"name", "Play"},
                      {"components",
                       {{{"type", "Button"}, {"onClick", onClick}},
                        {{"type", "Toggle"}, {"onValueChanged", onValueChanged}}}}},
                     {{"name", "Inner"}, {"components", {{{"type", "Receiver"}}}}}}}};
        json outer{{"name", "Outer"}, {"components", {{{"type", "Receiver"}}}}};
        t.world.Scenes().AddScene({"menu", {}, json{{"objects", {panel, outer}}}});
        t.world.Scenes().LoadScene(0);
        t.world.Step(0.016f);
    }
    // The path must lead to an object, as the result is dereferenced unchecked.
    SceneObject& Find(const char* path) { return *t.world.Objects().Find(path); }
    // Refers to the list inside the component, so it can be used only while that receiver exists.
    std::vector<std::string>& Notes(const char* path) {
        return Find(path).GetComponent<Receiver>()->notes;
    }
};

TEST_F(UiEventTest, SceneCallsRunInOrderBeforeListeners) {
    Load({Call("Panel/Inner", "Note", "first"), Call("Outer", "Note", "second")});
    auto& button = *Find("Panel/Play").GetComponent<Button>();
    button.onClick.AddListener([&] { Notes("Outer").push_back("listener"); });
    button.onClick.Invoke();
    EXPECT_THAT(Notes("Panel/Inner"), ElementsAre("first"));
    // Outer receives one note from the scene and one from code, so its list shows that the
    // listener ran after the scene's calls.
    EXPECT_THAT(Notes("Outer"), ElementsAre("second", "listener"));
}

TEST_F(UiEventTest, CallsThatDoNotResolveAreWarnedAndLeftOut) {
    json unknownType = Call("Outer", "Note");
    unknownType["component"] = "Nobody";
    // Each of the first four calls fails for a different reason: component, operation, target, and
    // too few keys. The good one comes last to show that loading goes on past them.
    Load({unknownType, Call("Outer", "Missing"), Call("Nowhere", "Note"), json{{"target", "Outer"}},
          Call("Outer", "Note", "kept")});
    EXPECT_TRUE(t.log->Contains("unknown component \"Nobody\""));
    EXPECT_TRUE(t.log->Contains("Receiver has no operation \"Missing\""));
    EXPECT_TRUE(t.log->Contains("no Receiver at \"Nowhere\""));
    EXPECT_TRUE(t.log->Contains("a call needs a target, a component and an operation"));
    // Had one of the bad calls been kept, firing the event could have added a note or thrown here.
    Find("Panel/Play").GetComponent<Button>()->onClick.Invoke();
    EXPECT_THAT(Notes("Outer"), ElementsAre("kept"));
}

TEST_F(UiEventTest, AFailingCallIsLoggedAndTheRestStillRun) {
    Load({Call("Outer", "Fail"), Call("Outer", "Note", "after")});
    Find("Panel/Play").GetComponent<Button>()->onClick.Invoke();
    // The line names the component, the object, the operation and the exception's text, enough to
    // find the call in the scene.
    EXPECT_TRUE(t.log->Contains("Receiver on \"Outer\" threw in Fail: no route"));
    EXPECT_THAT(Notes("Outer"), ElementsAre("after"));
}

TEST_F(UiEventTest, AThrowingListenerIsLoggedWithTheEventsNameAndTheOthersStillRun) {
    // Spelled with json::array because braces around a single json value may mean that value
    // itself instead of a list of one.
    Load(json::array({Call("Outer", "Note", "call")}));
    auto& button = *Find("Panel/Play").GetComponent<Button>();
    button.onClick.AddListener([] { throw std::runtime_error("no shop"); });
    // Added after the throwing listener, so its note proves that the exception did not end the
    // round.
    button.onClick.AddListener([&] { Notes("Outer").push_back("listener"); });
    button.onClick.Invoke();
    EXPECT_TRUE(t.log->Contains("a listener of onClick threw: no shop"));
    EXPECT_THAT(Notes("Outer"), ElementsAre("call", "listener"));
}

TEST_F(UiEventTest, AListenerTiedToADestroyedReceiverIsNotCalled) {
    Load(json::array());
    auto& button = *Find("Panel/Play").GetComponent<Button>();
    auto* inner = Find("Panel/Inner").GetComponent<Receiver>();
    int calls = 0;
    // The lambda holds a plain pointer to the receiver. The Ref given with it is what keeps the
    // lambda from running once the receiver is gone.
    button.onClick.AddListener(engine::Ref<Receiver>(inner), [inner, &calls] {
        inner->notes.push_back("listener");
        ++calls;
    });
    button.onClick.Invoke();
    t.world.Destroy(inner->Owner());
    t.world.Step(0.016f);
    button.onClick.Invoke();
    // Counted outside the receiver, whose notes cannot be read after it is destroyed. The one call
    // is from the first Invoke.
    EXPECT_EQ(calls, 1);
}

TEST_F(UiEventTest, ACallToADestroyedTargetIsSkipped) {
    Load({Call("Panel/Inner", "Note", "gone"), Call("Outer", "Note", "here")});
    // The call had already been resolved to this object during loading, so the target is lost
    // afterwards and not just absent from the scene.
    t.world.Destroy(Find("Panel/Inner"));
    t.world.Step(0.016f);
    Find("Panel/Play").GetComponent<Button>()->onClick.Invoke();
    EXPECT_THAT(Notes("Outer"), ElementsAre("here"));
}

TEST_F(UiEventTest, ACopiedButtonCallsIntoTheCopyAndDropsCodeListeners) {
    Load({Call("Panel/Inner", "Note", "click"), Call("Outer", "Note", "click")});
    SceneObject& panel = Find("Panel");
    int listened = 0;
    // Added to the original before the copy is made, so the zero at the end shows that copying
    // leaves it behind.
    panel.Transform().Find("Play")->Owner().GetComponent<Button>()->onClick.AddListener(
        [&] { ++listened; });

    SceneObject& copy = t.world.Instantiate(panel);
    // Looked up from the copy's own transform, because a path starting at the roots could lead to
    // the original panel.
    copy.Transform().Find("Play")->Owner().GetComponent<Button>()->onClick.Invoke();
    EXPECT_THAT(copy.Transform().Find("Inner")->Owner().GetComponent<Receiver>()->notes,
                ElementsAre("click"));
    // The call to Inner was redirected to the copy's own child, so the original's child hears
    // nothing.
    EXPECT_TRUE(Notes("Panel/Inner").empty());
    EXPECT_THAT(Notes("Outer"), ElementsAre("click"));  // outside the copy, still the same target
    EXPECT_EQ(listened, 0);
}

TEST_F(UiEventTest, AToggleGivesItsValueAsTextUnlessTheCallHasItsOwn) {
    Load(json::array(), {Call("Outer", "Note"), Call("Panel/Inner", "Note", "fixed")});
    auto& toggle = *Find("Panel/Play").GetComponent<Toggle>();
    // The first press turns the toggle on and the second turns it off, which gives "True" and then
    // "False".
    EXPECT_TRUE(toggle.Press());
    EXPECT_TRUE(toggle.Press());
    EXPECT_THAT(Notes("Outer"), ElementsAre("True", "False"));
    EXPECT_THAT(Notes("Panel/Inner"), ElementsAre("fixed", "fixed"));
}

}  // namespace
