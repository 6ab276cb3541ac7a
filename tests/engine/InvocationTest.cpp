/*
 * Runs a behaviour's operations by name, delayed through Invoke or at once through SendMessage,
 * and checks their order, cancelling and the handling of unknown names. The fixture registers the
 * methods of Target as named operations, because names are looked up among those. Target writes
 * its calls into a list, which the tests read after stepping the world.
 */
#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using ::testing::ElementsAre;

struct Target : Behaviour {
    std::vector<std::string> calls;
    // The frame number lets a test tell in which step the call ran.
    void PopWin() { calls.push_back("PopWin@" + std::to_string(World().Time().FrameCount())); }
    void PopLose() { calls.push_back("PopLose"); }
    void Receive(std::string text) { calls.push_back("Receive:" + text); }
};

struct InvocationTest : ::testing::Test {
    testing_support::TestWorld t;
    Target* target = nullptr;

    void SetUp() override {
        t.world.Registry()
            .Register<Target>("Target")
            .Operation("PopWin", &Target::PopWin)
            .Operation("PopLose", &Target::PopLose)
            .Operation("Receive", &Target::Receive);
        target = &t.world.CreateObject("target").AddComponent<Target>();
    }
};

TEST_F(InvocationTest, RunsByNameAfterItsDelayInGameTimeEarliestFirst) {
    target->Invoke("PopWin", 0.5f);
    target->Invoke("PopLose", 0.25f);
    EXPECT_TRUE(target->IsInvoking("PopWin"));
    // Four frames of 0.1 bring game time to 0.4, past the 0.25 of PopLose but short of the 0.5 of
    // PopWin. The fifth frame reaches 0.5, hence "PopWin@5" below.
    t.Run(0.4, 0.1f);
    EXPECT_THAT(target->calls, ElementsAre("PopLose"));
    t.Run(0.2, 0.1f);
    EXPECT_THAT(target->calls, ElementsAre("PopLose", "PopWin@5"));
    EXPECT_FALSE(target->IsInvoking("PopWin"));
}

TEST_F(InvocationTest, TimeScaleZeroHoldsInvocations) {
    target->Invoke("PopWin", 0.1f);
    t.world.Time().SetTimeScale(0);
    // At scale zero these steps add no game time, so even a delay of 0.1 never runs out.
    t.Run(1.0);
    EXPECT_TRUE(target->calls.empty());
}

TEST_F(InvocationTest, CancelRemovesOneOrEveryInvocation) {
    target->Invoke("PopWin", 0.1f);
    target->Invoke("PopLose", 0.1f);
    target->CancelInvoke("PopWin");
    t.Run(0.2);
    EXPECT_THAT(target->calls, ElementsAre("PopLose"));
    target->Invoke("PopWin", 0.1f);
    target->Invoke("PopLose", 0.1f);
    target->CancelInvoke();
    t.Run(0.2);
    // Still the single call from before the second cancel: neither of the new invocations ran.
    EXPECT_THAT(target->calls, ElementsAre("PopLose"));
}

TEST_F(InvocationTest, AnInvocationOfADestroyedObjectNeverRuns) {
    target->Invoke("PopWin", 0.1f);
    t.world.Destroy(target->Owner());
    t.Run(0.5);
    // The target is gone by now and its list cannot be read, so an empty log is what shows that
    // nothing went wrong.
    EXPECT_TRUE(t.log->Lines().empty());
    // Also when the object dies in the same frame the invocation falls due.
    auto& other = t.world.CreateObject("other").AddComponent<Target>();
    // A delay of zero makes the call due in the very step that removes its object.
    other.Invoke("PopWin", 0.0f);
    t.world.Destroy(other.Owner());
    t.world.Step(0.016f);
}

TEST_F(InvocationTest, UnknownOperationIsLoggedAndIgnored) {
    target->Invoke("NoSuchStep", 0.1f);
    // An unknown name is turned away by Invoke itself, so nothing is left pending.
    EXPECT_FALSE(target->IsInvoking("NoSuchStep"));
    EXPECT_TRUE(t.log->Contains("Invoke: Target has no operation \"NoSuchStep\""));
}

TEST_F(InvocationTest, MessagesReachEveryBehaviourWithTheOperation) {
    target->Owner().SendMessage("Receive", "payload");
    target->Owner().SendMessage("Nobody");
    EXPECT_THAT(target->calls, ElementsAre("Receive:payload"));
    EXPECT_TRUE(t.log->Contains("message \"Nobody\" to \"target\" has no receiver"));
}

}  // namespace
