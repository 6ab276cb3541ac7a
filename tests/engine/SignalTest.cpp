/*
 * Checks how signals treat their listeners: order, exceptions, changes made during a raise, and
 * lifetime. Some tests raise a bare Signal with Emit, others let the world's Step raise
 * frameEnded. A listener can be tied to an owner reference or held through a Connection, and
 * either way it must be gone once its behaviour is destroyed. The fixture's list of heard texts
 * records which listeners ran and in what order.
 */
#include "engine/ComponentRegistry.h"
#include "engine/MainThreadQueue.h"
#include "engine/SceneObject.h"
#include "engine/Signal.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using engine::Connection;
using engine::Signal;
using ::testing::ElementsAre;

struct SignalTest : ::testing::Test {
    testing_support::TestWorld t;
    std::vector<std::string> heard;

    // The text is copied into the callable but the fixture is captured by pointer, so the callable
    // must not run after the test object is gone.
    auto Hear(std::string what) {
        return [this, what] { heard.push_back(what); };
    }
};

TEST_F(SignalTest, AThrowingListenerIsLoggedWithTheSignalsNameAndTheFrameGoesOn) {
    t.world.frameEnded.Connect(Hear("first"));
    t.world.frameEnded.Connect([] { throw std::runtime_error("flush failed"); });
    t.world.frameEnded.Connect(Hear("last"));
    engine::Ref<engine::SceneObject> doomed = &t.world.CreateObject("doomed");
    // The destruction and the posted task are both still due when frameEnded is raised, so they
    // show whether the frame goes on past the exception.
    t.world.Destroy(*doomed);
    bool queued = false;
    t.world.MainThread().Post([&] { queued = true; });

    t.world.Step(0.016f);
    EXPECT_THAT(heard, ElementsAre("first", "last"));
    EXPECT_TRUE(t.log->Contains("a listener of frameEnded threw: flush failed"));
    // What comes after the signal in the frame still happened.
    EXPECT_FALSE(doomed.Alive());
    EXPECT_TRUE(queued);
}

TEST_F(SignalTest, ListenersAddedOrRemovedWhileItIsRaisedTakeEffectFromTheNextRaise) {
    Signal<int> signal("changed");
    // Declared before the first listener, which captures it by reference, and filled in when the
    // second one connects.
    engine::ListenerId second = 0;
    signal.Connect([&](int round) {
        heard.push_back("first " + std::to_string(round));
        if (round == 1) {
            signal.Disconnect(second);
            signal.Connect([&](int r) { heard.push_back("added " + std::to_string(r)); });
        }
    });
    second = signal.Connect([&](int round) { heard.push_back("second " + std::to_string(round)); });
    signal.Emit(1);
    signal.Emit(2);
    // In round 1 the removed listener is still called and the added one is not. Round 2 shows both
    // changes.
    EXPECT_THAT(heard, ElementsAre("first 1", "second 1", "first 2", "added 2"));
}

TEST_F(SignalTest, ACopyHasTheNameAndNoListeners) {
    Signal<> signal("quitting");
    signal.Connect(Hear("original"));
    Signal<> copy(signal);
    EXPECT_EQ(copy.Name(), "quitting");
    EXPECT_EQ(copy.Count(), 0u);
    copy.Emit();
    EXPECT_TRUE(heard.empty());
}

// Listens to its world's frames through a lambda that reads the behaviour itself.
struct Listener : Behaviour {
    // Shared, so that the test can read the count after the behaviour has been destroyed.
    std::shared_ptr<int> frames = std::make_shared<int>(0);
    Connection kept;

    auto CountFrame() {
        // Captures the bare behaviour and reads its owner, so a call after destruction would touch
        // freed memory.
        return [this] {
            if (Owner().name.empty()) return;
            ++*frames;
        };
    }
    // The reference passed as owner ends the connection along with the behaviour.
    void ListenTiedToItself() {
        World().frameEnded.Connect(engine::Ref<Listener>(*this), CountFrame());
    }
    // The Connection is a member, so it disconnects when the behaviour is destroyed.
    void ListenThroughAConnection() { kept = World().frameEnded.ConnectScoped(CountFrame()); }
};

TEST_F(SignalTest, TheListenerOfADestroyedBehaviourIsNeverCalled) {
    for (auto listen : {&Listener::ListenTiedToItself, &Listener::ListenThroughAConnection}) {
        auto& listener = t.world.CreateObject("listener").AddComponent<Listener>();
        (listener.*listen)();
        std::shared_ptr<int> frames = listener.frames;
        t.world.Step(0.016f);
        t.world.Destroy(listener.Owner());
        t.world.Step(0.016f);  // still there for its last frame
        t.world.Step(0.016f);
        // One for the ordinary frame and one for the frame in which Destroy takes effect; the
        // third Step adds nothing.
        EXPECT_EQ(*frames, 2);
        EXPECT_EQ(t.world.frameEnded.Count(), 0u);
    }
}

TEST_F(SignalTest, AnOwnerAlreadyGoneConnectsNothing) {
    engine::Ref<Listener> gone;
    // An id of 0 means that nothing was connected.
    EXPECT_EQ(t.world.quitting.Connect(gone, Hear("never")), 0u);
    t.world.Quit();
    EXPECT_TRUE(heard.empty());
}

TEST_F(SignalTest, AConnectionMovesDisconnectsOnceAndMayOutliveItsSignal) {
    auto signal = std::make_unique<Signal<>>("pinged");
    Connection first = signal->ConnectScoped(Hear("first"));
    // A move hands the connection over and leaves the source unconnected, so just one of the two
    // can end it.
    Connection moved = std::move(first);
    EXPECT_FALSE(first.Connected());
    EXPECT_TRUE(moved.Connected());
    signal->Emit();
    moved = signal->ConnectScoped(Hear("second"));  // the first listener goes
    signal->Emit();
    EXPECT_THAT(heard, ElementsAre("first", "second"));
    {
        Connection third = signal->ConnectScoped(Hear("third"));
        EXPECT_EQ(signal->Count(), 2u);
    }
    EXPECT_EQ(signal->Count(), 1u);
    // The signal goes first here; the connection notices, and a later Disconnect does nothing.
    signal.reset();
    EXPECT_FALSE(moved.Connected());
    moved.Disconnect();
}

TEST_F(SignalTest, ACopiedBehaviourGetsAnEmptyConnection) {
    t.world.Registry().Register<Listener>("Listener");
    auto& original = t.world.CreateObject("listener").AddComponent<Listener>();
    original.ListenThroughAConnection();
    auto& copy = *t.world.Instantiate(original.Owner()).GetComponent<Listener>();
    EXPECT_TRUE(original.kept.Connected());
    EXPECT_FALSE(copy.kept.Connected());
    // Destroying the copy must not end the original's connection, which a copied handle would have
    // done.
    t.world.Destroy(copy.Owner());
    t.world.Step(0.016f);
    EXPECT_TRUE(original.kept.Connected());
    EXPECT_EQ(t.world.frameEnded.Count(), 1u);
}

}  // namespace
