/*
 * Instantiates template objects in a test world and checks what the copy holds: its name, tag,
 * position, children, component fields and references. Copying goes by the component registry, so
 * the fixture registers Link and its four fields before a test body runs, and a component of an
 * unregistered type is expected to be dropped with a log line. Whether a copy wakes at once
 * follows the active state of its template.
 */
#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using engine::Behaviour;
using engine::Ref;
using engine::SceneObject;

struct Link : Behaviour {
    int value = 0;
    Ref<SceneObject> inside;
    Ref<SceneObject> outside;
    Ref<Link> sibling;
    int awakened = 0;  // copied with the rest, so count wakes per instance
    void Awake() override { awakened = 1; }
};

struct CopyTest : ::testing::Test {
    testing_support::TestWorld t;
    void SetUp() override {
        t.world.Registry()
            .Register<Link>("Link")
            .Field("value", &Link::value)
            .Field("inside", &Link::inside)
            .Field("outside", &Link::outside)
            .Field("sibling", &Link::sibling);
    }
};

TEST_F(CopyTest, CopyTakesTheWholeSubtreeAndItsInnerReferencesPointIntoTheCopy) {
    auto& world = t.world;
    auto& elsewhere = world.CreateObject("elsewhere");
    auto& templ = world.CreateObject("Money");
    templ.Transform().SetLocalPosition({1, 2, 3});
    templ.tag = "Pickup";
    auto& child = world.CreateObject("Glow", &templ);
    auto& rootLink = templ.AddComponent<Link>();
    auto& childLink = child.AddComponent<Link>();
    rootLink.value = 7;
    // One reference to each kind of target: an object inside the copied tree, an object outside
    // it, and a component on the child. The first and the last must be redirected into the copy,
    // while the middle one must go on pointing at the original.
    rootLink.inside = &child;
    rootLink.outside = &elsewhere;
    rootLink.sibling = &childLink;

    SceneObject& copy = world.Instantiate(templ);
    // A copy made without a parent gets "(Clone)" after its name; one made under a parent keeps
    // the plain name.
    EXPECT_EQ(copy.name, "Money(Clone)");
    EXPECT_EQ(copy.tag, "Pickup");
    EXPECT_EQ(copy.Transform().LocalPosition(), (engine::Vector3{1, 2, 3}));
    ASSERT_EQ(copy.Transform().ChildCount(), 1);
    SceneObject& copiedChild = copy.Transform().GetChild(0)->Owner();
    auto* copiedLink = copy.GetComponent<Link>();
    ASSERT_NE(copiedLink, nullptr);
    EXPECT_EQ(copiedLink->value, 7);
    EXPECT_EQ(copiedLink->inside.Get(), &copiedChild);
    EXPECT_EQ(copiedLink->outside.Get(), &elsewhere);
    EXPECT_EQ(copiedLink->sibling.Get(), copiedChild.GetComponent<Link>());
    EXPECT_EQ(copiedLink->awakened, 1);
    // The template is untouched.
    EXPECT_EQ(rootLink.inside.Get(), &child);
}

TEST_F(CopyTest, AnInactiveTemplateGivesAnInactiveCopyThatWakesOnActivation) {
    auto& templ = t.world.CreateObject("Template");
    // Deactivated before Link is added, since a component added to an active object wakes at once.
    templ.SetActive(false);
    templ.AddComponent<Link>();
    SceneObject& copy = t.world.Instantiate(templ);
    auto* link = copy.GetComponent<Link>();
    EXPECT_EQ(link->awakened, 0);  // the template never woke either
    copy.SetActive(true);
    EXPECT_EQ(link->awakened, 1);
}

TEST_F(CopyTest, ComponentsOfUnregisteredTypesAreLeftOutAndLogged) {
    // Local to this test and absent from the registry that the fixture fills.
    struct Unknown : Behaviour {};
    auto& templ = t.world.CreateObject("T");
    templ.AddComponent<Unknown>();
    SceneObject& copy = t.world.Instantiate(templ);
    EXPECT_EQ(copy.GetComponent<Unknown>(), nullptr);
    EXPECT_TRUE(t.log->Contains("cannot copy Unknown of \"T\""));
}

TEST_F(CopyTest, CopyUnderAParentKeepsItsNameAndJoinsTheParent) {
    auto& parent = t.world.CreateObject("Road");
    auto& templ = t.world.CreateObject("Cone");
    SceneObject& copy = t.world.Instantiate(templ, &parent);
    EXPECT_EQ(copy.name, "Cone");
    EXPECT_EQ(copy.Transform().Parent(), &parent.Transform());
}

}  // namespace
