/*
 * Steps a test world frame by frame and checks when behaviours get their Awake, Start, Update,
 * LateUpdate, end-of-frame and OnDestroy calls. Recorder notes the steps it gets, prefixed with
 * its label, in one Journal held by the world's services, so the order across several objects can
 * be compared. A component added to an active object wakes at once, before any Step, so tests that
 * care only about later steps clear the journal first.
 */
#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "support/Recorder.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using engine::SceneObject;
using ::testing::ElementsAre;

using testing_support::Journal;

// Notes the after-update and end-of-frame steps as well.
struct Recorder : testing_support::Recorder {
    void LateUpdate() override { Note("LateUpdate"); }
    void OnEndOfFrame() override { Note("EndOfFrame"); }
};

struct LifecycleTest : ::testing::Test {
    testing_support::TestWorld t;
    // Must stay below t, since members are initialised in the order they are declared and this one
    // needs the world.
    Journal& journal = t.world.Services().GetOrCreate<Journal>();

    void SetUp() override {
        t.world.Registry().Register<Recorder>("Recorder").Field("label", &Recorder::label);
    }

    // The label is set after AddComponent. On an active object Awake has already been noted by
    // then, under the default label "r", and only the later steps carry the label given here.
    Recorder& Add(SceneObject& object, std::string label) {
        auto& r = object.AddComponent<Recorder>();
        r.label = std::move(label);
        return r;
    }
};

TEST_F(LifecycleTest, InactiveObjectWakesWhenFirstActivated) {
    auto& object = t.world.CreateObject("hidden");
    object.SetActive(false);
    // Added while the object is inactive, so the label is in place before Awake runs and the
    // journal reads "h.Awake".
    Add(object, "h");
    t.world.Step(0.016f);
    EXPECT_TRUE(journal.empty());  // no Awake while inactive
    object.SetActive(true);
    EXPECT_THAT(journal, ElementsAre("h.Awake"));
    t.world.Step(0.016f);
    EXPECT_THAT(journal,
                ElementsAre("h.Awake", "h.Start", "h.Update", "h.LateUpdate", "h.EndOfFrame"));
}

TEST_F(LifecycleTest, DisabledBehaviourWakesButDoesNotStartOrUpdate) {
    auto& object = t.world.CreateObject("o");
    auto& r = Add(object, "r");
    // Awake already ran inside AddComponent. The flag holds back Start and the frame steps, and
    // Start then comes in the first frame that finds the behaviour enabled.
    r.enabled = false;
    EXPECT_THAT(journal, ElementsAre("r.Awake"));
    journal.clear();
    t.world.Step(0.016f);
    EXPECT_TRUE(journal.empty());
    r.enabled = true;
    t.world.Step(0.016f);
    EXPECT_THAT(journal, ElementsAre("r.Start", "r.Update", "r.LateUpdate", "r.EndOfFrame"));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        bool done = false;
        void Update() override {
            // Spawns once only; otherwise the second step would add another Recorder, whose Awake
            // would join the journal.
            if (done) return;
            done = true;
            World().CreateObject("spawned").AddComponent<Recorder>().label = "s";
        }
    };
    auto& object = t.world.CreateObject("spawner");
    // Spawner is not in the registry. Adding a component by its C++ type does not need that,
    // unlike copying one.
    object.AddComponent<Spawner>();
    t.world.Step(0.016f);
    // Woken at once (before its label was set), then nothing until its Start.
    EXPECT_THAT(journal, ElementsAre("r.Awake"));
    journal.clear();
    t.world.Step(0.016f);
    EXPECT_THAT(journal, ElementsAre("s.Start", "s.Update", "s.LateUpdate", "s.EndOfFrame"));
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrame) {
    struct Killer : Behaviour {
        engine::Ref<SceneObject> target;
        bool aliveAfterDestroy = false;
        void Update() override {
            // The object stays reachable through its references for the rest of this frame and is
            // gone when Step returns.
            World().Destroy(*target);
            aliveAfterDestroy = target.Alive();
        }
    };
    auto& victim = t.world.CreateObject("victim");
    Add(victim, "v");
    auto& killerObject = t.world.CreateObject("killer");
    auto& killer = killerObject.AddComponent<Killer>();
    killer.target = &victim;
    engine::Ref<SceneObject> handle = &victim;
    engine::Ref<Recorder> component = victim.GetComponent<Recorder>();
    // Drops the victim's Awake, noted when it was added, so the comparison below starts with its
    // Start.
    journal.clear();
    t.world.Step(0.016f);
    EXPECT_TRUE(killer.aliveAfterDestroy);
    // The victim's own Update came before the killer's; nothing after the destroy call.
    EXPECT_THAT(journal, ElementsAre("v.Start", "v.Update", "v.OnDestroy"));
    EXPECT_FALSE(handle.Alive());
    EXPECT_FALSE(component.Alive());
    EXPECT_EQ(handle.Get(), nullptr);
    // On a dead target Get gives null, while going through the arrow throws.
    EXPECT_THROW((void)handle->name, engine::MissingReference);
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildren) {
    auto& parent = t.world.CreateObject("parent");
    auto& child = t.world.CreateObject("child", &parent);
    Add(child, "c");
    engine::Ref<SceneObject> childRef = &child;
    t.world.Destroy(parent);
    t.world.Step(0.016f);
    EXPECT_FALSE(childRef.Alive());
    // Only the last entry is compared, because the child's Awake stands earlier in the journal.
    EXPECT_EQ(journal.back(), "c.OnDestroy");
}

TEST_F(LifecycleTest, ExceptionInOneUpdateLeavesTheOthersRunning) {
    struct Thrower : Behaviour {
        void Update() override { throw std::runtime_error("boom"); }
    };
    auto& first = t.world.CreateObject("first");
    Add(first, "first");
    auto& bad = t.world.CreateObject("bad");
    // Placed between the two recorders, so that both an earlier and a later object are shown to
    // keep updating despite the throw.
    bad.AddComponent<Thrower>();
    auto& last = t.world.CreateObject("last");
    Add(last, "last");
    journal.clear();
    t.world.Step(0.016f);
    t.world.Step(0.016f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "last.Update"), 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "first.Update"), 2);
    // Two messages from two steps: a throw does not disable the behaviour, which is updated again
    // in the next frame.
    EXPECT_EQ(t.log->Count("Thrower on \"bad\" threw in Update: boom"), 2);
}

TEST_F(LifecycleTest, FocusAndPauseReachActiveBehaviours) {
    struct Listener : Behaviour {
        std::vector<std::string> seen;
        void OnApplicationFocus(bool focus) override { seen.push_back(focus ? "focus" : "blur"); }
        void OnApplicationPause(bool paused) override {
            seen.push_back(paused ? "pause" : "resume");
        }
    };
    auto& object = t.world.CreateObject("l");
    auto& listener = object.AddComponent<Listener>();
    auto& hidden = t.world.CreateObject("hidden");
    hidden.SetActive(false);
    auto& hiddenListener = hidden.AddComponent<Listener>();
    // No Step follows, so the listeners must be told from within these two calls.
    t.world.SetApplicationFocus(false);
    t.world.SetApplicationPause(true);
    EXPECT_THAT(listener.seen, ElementsAre("blur", "pause"));
    EXPECT_TRUE(hiddenListener.seen.empty());
}

TEST_F(LifecycleTest, ABehaviourMadeByItsRegisteredTypeGetsItsFrameStepsWhenAddedFromCode) {
    const engine::ComponentType* type = t.world.Registry().Find("Recorder");
    ASSERT_NE(type, nullptr);
    auto& object = t.world.CreateObject("o");
    // The component comes from the registry entry found by name, not from AddComponent with
    // Recorder spelled out as in Add, and must still get each of its frame steps. Its label is
    // never set, hence the "r" in the journal.
    auto& added = object.AddComponent(type->create());
    EXPECT_EQ(added.TypeName(), "Recorder");
    t.world.Step(0.016f);
    EXPECT_THAT(journal,
                ElementsAre("r.Awake", "r.Start", "r.Update", "r.LateUpdate", "r.EndOfFrame"));
}

}  // namespace
