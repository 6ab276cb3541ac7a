/*
 * Checks who hears of a contact or a pointer press, and under what conditions. There is no
 * simulation: the tests announce contacts through static calls, which report whether the contact
 * counted and tell the behaviours on both objects at once. A press is different: it waits for the
 * world's next step. Probes on a car and a cone write down what they hear, and the tests compare
 * those lists. The fixture starts with both objects active and both colliders enabled and solid.
 */
#include "engine/Behaviour.h"
#include "engine/InputState.h"
#include "engine/SceneObject.h"
#include "engine/components/Collider.h"
#include "engine/components/Physics.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Collider;
using engine::Collision;
using engine::Physics;
using engine::SceneObject;
using engine::Vector3;
using ::testing::ElementsAre;

// Notes each contact as "<entry point> <other object>".
struct ContactProbe : engine::Behaviour {
    std::vector<std::string> seen;
    std::vector<Vector3> velocities;
    // Collisions and triggers both add here, while the velocities come from collisions alone, so
    // the two lists match by index just while no trigger is noted.
    std::vector<const Collider*> colliders;
    void OnCollisionEnter(const Collision& c) override { Note("enter", c); }
    void OnCollisionExit(const Collision& c) override { Note("exit", c); }
    void OnTriggerEnter(Collider& other) override { NoteTrigger("trigger", other); }
    void OnTriggerExit(Collider& other) override { NoteTrigger("untrigger", other); }
    void OnMouseDown() override { seen.push_back("press"); }
    void Note(const char* what, const Collision& c) {
        seen.push_back(std::string(what) + " " + c.gameObject.name);
        velocities.push_back(c.relativeVelocity);
        // Keeps the address of the other side's collider, so a test can tell which one was passed.
        // The probe does not own it.
        colliders.push_back(&c.collider);
    }
    void NoteTrigger(const char* what, Collider& other) {
        seen.push_back(std::string(what) + " " + other.Owner().name);
        colliders.push_back(&other);
    }
};

struct PhysicsTest : ::testing::Test {
    testing_support::TestWorld t;
    SceneObject& car = t.world.CreateObject("Car");
    SceneObject& cone = t.world.CreateObject("Cone");
    Collider& carCollider = car.AddComponent<Collider>();
    Collider& coneCollider = cone.AddComponent<Collider>();
    ContactProbe& carProbe = car.AddComponent<ContactProbe>();
    ContactProbe& coneProbe = cone.AddComponent<ContactProbe>();
};

TEST_F(PhysicsTest, ACollisionReachesBothSidesWithTheOther) {
    // The velocity is given as the first object hears it. The second hears it reversed, so the car
    // notes +12 along z and the cone -12.
    EXPECT_TRUE(Physics::Collide(car, cone, {0, 0, 12}));
    EXPECT_TRUE(Physics::Separate(car, cone));
    EXPECT_THAT(carProbe.seen, ElementsAre("enter Cone", "exit Cone"));
    EXPECT_THAT(coneProbe.seen, ElementsAre("enter Car", "exit Car"));
    EXPECT_EQ(carProbe.velocities[0], (Vector3{0, 0, 12}));
    EXPECT_EQ(coneProbe.velocities[0], (Vector3{0, 0, -12}));
    // Each side is handed the other's collider, not its own.
    EXPECT_EQ(carProbe.colliders[0], &coneCollider);
    EXPECT_EQ(coneProbe.colliders[0], &carCollider);
}

TEST_F(PhysicsTest, ATriggerReachesBothSidesWithTheOthersCollider) {
    coneCollider.isTrigger = true;
    // The cone holds the trigger and is named first, yet the car hears of it as well.
    EXPECT_TRUE(Physics::Trigger(cone, car));
    EXPECT_TRUE(Physics::Untrigger(cone, car));
    EXPECT_THAT(carProbe.seen, ElementsAre("trigger Cone", "untrigger Cone"));
    EXPECT_THAT(coneProbe.seen, ElementsAre("trigger Car", "untrigger Car"));
    EXPECT_EQ(carProbe.colliders[0], &coneCollider);
}

TEST_F(PhysicsTest, ContactNeedsEnabledCollidersOfTheRightKind) {
    struct Case {
        const char* name;
        // The car's object stays active and its collider solid in every case, so just its enabled
        // flag is varied.
        bool carEnabled, coneEnabled, coneActive, coneIsTrigger;
        bool collides, triggers;
    };
    // The same pair is tried as a collision and as a trigger in each row. A pair of enabled
    // colliders gives one or the other, depending on whether one is a trigger, and a disabled or
    // inactive side gives neither.
    const Case cases[] = {
        {"a collider disabled", false, true, true, false, false, false},
        {"the other object inactive", true, true, false, true, false, false},
        {"no collider is a trigger", true, true, true, false, true, false},
        {"one collider is a trigger", true, true, true, true, false, true},
        {"the trigger disabled", true, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        carCollider.enabled = c.carEnabled;
        coneCollider.enabled = c.coneEnabled;
        cone.SetActive(c.coneActive);
        coneCollider.isTrigger = c.coneIsTrigger;
        // The probe outlives the case, so its notes are cleared before they are counted.
        carProbe.seen.clear();
        EXPECT_EQ(Physics::Collide(car, cone), c.collides);
        EXPECT_EQ(Physics::Trigger(cone, car), c.triggers);
        // The probe must agree with the returned values: a contact that counted adds one note, and
        // a refused one adds none.
        EXPECT_EQ(carProbe.seen.size(), (c.collides ? 1u : 0u) + (c.triggers ? 1u : 0u));
    }
}

TEST_F(PhysicsTest, AnObjectWithoutAColliderHasNoContacts) {
    SceneObject& ghost = t.world.CreateObject("Ghost");
    // The probe shows that a behaviour able to listen is not enough without a collider.
    ghost.AddComponent<ContactProbe>();
    EXPECT_FALSE(Physics::Collide(car, ghost));
    EXPECT_TRUE(carProbe.seen.empty());
}

TEST_F(PhysicsTest, DisabledBehavioursHearNothing) {
    // Switching off the behaviour leaves the cone's collider enabled, so the contact still happens
    // and the car hears it.
    coneProbe.enabled = false;
    Physics::Collide(car, cone);
    EXPECT_TRUE(coneProbe.seen.empty());
    EXPECT_THAT(carProbe.seen, ElementsAre("enter Cone"));
}

// A press on an object goes down in the next frame's input phase, once, and
// counts as a press of the pointer too.
TEST_F(PhysicsTest, APressOnAnObjectReachesItsBehavioursInTheNextFrame) {
    t.world.Input().PressPointerOn(cone, {4, 5});
    // The press is waiting for the step, so nothing has been heard yet.
    EXPECT_TRUE(coneProbe.seen.empty());
    t.world.Step(0.01f);
    EXPECT_THAT(coneProbe.seen, ElementsAre("press"));
    EXPECT_TRUE(carProbe.seen.empty());
    EXPECT_TRUE(t.world.Input().GetMouseButtonDown(0));
    EXPECT_EQ(t.world.Input().MousePosition(), (engine::Vector2{4, 5}));

    // Held, and pressed on again while held: no new press.
    t.world.Input().PressPointerOn(cone);
    t.world.Step(0.01f);
    // The release is followed by a step before the pressed object is read, and it must not count
    // as another press.
    t.world.Input().ReleasePointer();
    t.world.Step(0.01f);
    EXPECT_THAT(coneProbe.seen, ElementsAre("press"));
    EXPECT_EQ(t.world.Input().PressedObject(), nullptr);
}

TEST_F(PhysicsTest, APressNeedsAnActiveObjectWithAnEnabledCollider) {
    // Counts outside the object, which may be gone when the frame is over.
    struct PressCount : engine::Behaviour {
        // Must be set before the step, because a press writes through it without a check.
        int* presses = nullptr;
        void OnMouseDown() override { ++*presses; }
    };
    struct Case {
        const char* name;
        bool colliderEnabled, active, destroyed;
    };
    const Case cases[] = {
        {"the collider disabled", false, true, false},
        {"the object inactive", true, false, false},
        {"the object destroyed", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the object and new for each case, so it can be read after the object is
        // destroyed.
        int presses = 0;
        SceneObject& prop = t.world.CreateObject("Prop");
        prop.AddComponent<Collider>().enabled = c.colliderEnabled;
        prop.AddComponent<PressCount>().presses = &presses;
        prop.SetActive(c.active);
        t.world.Input().PressPointerOn(prop);
        // Destroyed after the press but before the frame that would deliver it, so the waiting
        // press must not reach it.
        if (c.destroyed) t.world.Destroy(prop);
        t.world.Step(0.01f);
        // Lets the pointer up before the next case. A pointer still held would make the next press
        // no new press, and the count of 0 would then prove nothing.
        t.world.Input().ReleasePointer();
        t.world.Step(0.01f);
        EXPECT_EQ(presses, 0);
    }
}

}  // namespace
