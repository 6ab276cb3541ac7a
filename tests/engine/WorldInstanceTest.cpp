/*
 * Checks the rule that a world has at most one holder of a type's instance place. The first tests
 * claim, release and replace by hand with a plain behaviour. The later ones let scenes bring a
 * behaviour that claims the place as it wakes, and compare the order of wakes and destructions
 * written to a shared list of notes. Loads and destructions are followed by a step of the world
 * before their results are read.
 */
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/WorldInstance.h"

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

struct Keeper : engine::Behaviour {};
using Slot = engine::WorldInstance<Keeper>;

Keeper& Make(engine::Engine& world, const char* name) {
    return world.CreateObject(name).AddComponent<Keeper>();
}

TEST(WorldInstanceTest, TheFirstClaimHoldsUntilItsHolderDiesOrLetsGo) {
    testing_support::TestWorld t;
    Keeper& first = Make(t.world, "first");
    Keeper& second = Make(t.world, "second");
    EXPECT_EQ(Slot::Instance(), nullptr);
    EXPECT_TRUE(Slot::Claim(t.world, first));
    EXPECT_TRUE(Slot::Claim(t.world, first)) << "claiming again keeps the place";
    EXPECT_FALSE(Slot::Claim(t.world, second));
    EXPECT_EQ(Slot::Instance(), &first);

    // A release by an object that does not hold the place must change nothing, or a refused
    // claimant could free it for others.
    Slot::Release(t.world, second);
    EXPECT_EQ(Slot::Instance(), &first) << "only the holder lets go";
    t.world.Destroy(first.Owner());
    // The holder is not asked to release. Its death alone must empty the place, so the second can
    // claim it.
    t.world.Step(0.01f);
    EXPECT_EQ(Slot::Instance(), nullptr) << "a dead holder holds nothing";
    EXPECT_TRUE(Slot::Claim(t.world, second));
    Slot::Release(t.world, second);
    EXPECT_EQ(Slot::Instance(), nullptr);
}

TEST(WorldInstanceTest, ReplaceMakesTheLastOneTheInstanceAndWorldsShareNothing) {
    testing_support::TestWorld t;
    Keeper& first = Make(t.world, "first");
    Keeper& second = Make(t.world, "second");
    Slot::Replace(t.world, first);
    // Unlike a claim, a replacement succeeds while another object holds the place.
    Slot::Replace(t.world, second);
    EXPECT_EQ(Slot::Instance(t.world), &second);
    {
        testing_support::TestWorld other;
        // Without an argument the lookup goes to the current world. The inner world is current
        // while it lives, and its place starts empty though the outer one is held.
        EXPECT_EQ(Slot::Instance(), nullptr);
        EXPECT_TRUE(Slot::Claim(other.world, Make(other.world, "other")));
    }
    // The inner world is gone, so the outer one is current again and still has its own holder.
    EXPECT_EQ(Slot::Instance(), &second);
}

// Shared by the behaviours below and emptied when a ResidentWorld is built, so each test reads its
// own events.
std::vector<std::string> notes;

std::string Holder();

// A behaviour that lives once per world, as the scenes bring it, noting
// whether it holds the place while it is destroyed.
struct Resident : engine::Behaviour {
    // Set from the scene file before the claim: true asks to live across loads, false to live as
    // long as the scene.
    bool run = true;

    static void Describe(engine::ComponentTypeBuilder<Resident>& type) {
        type.Field("run", &Resident::run);
    }

    void Awake() override {
        const auto life = run ? engine::InstanceLife::Run : engine::InstanceLife::Scene;
        // A refused claim returns before the note, so a copy leaves a destroy line but no awake
        // line.
        if (!engine::WorldInstance<Resident>::ClaimOrRemove(*this, life)) return;
        notes.push_back("awake " + Owner().name);
    }
    void OnDestroy() override {
        const bool holds = engine::WorldInstance<Resident>::Instance() == this;
        notes.push_back("destroy " + Owner().name + (holds ? " holding" : ""));
    }
};

// Destroyed after the resident of its scene: the place is free by then.
struct Watcher : engine::Behaviour {
    void OnDestroy() override { notes.push_back("watcher sees " + Holder()); }
};

std::string Holder() {
    Resident* holder = engine::WorldInstance<Resident>::Instance();
    return holder ? holder->Owner().name : "none";
}

struct ResidentWorld {
    testing_support::TestWorld t;

    explicit ResidentWorld(bool run) {
        notes.clear();
        t.world.Registry().Register<Resident>("Resident");
        t.world.Registry().Register<Watcher>("Watcher");
        // Each scene lists its resident before its watcher, and the expected notes rely on that
        // order of destruction.
        for (const char* scene : {"first", "second"}) {
            t.world.Scenes().AddScene(
                {scene,
                 {},
                 nlohmann::json{
                     {"objects",
                      {{{"name", scene}, {"components", {{{"type", "Resident"}, {"run", run}}}}},
                       {{"name", "watcher"}, {"components", {{{"type", "Watcher"}}}}}}}}});
        }
    }

    void Load(int scene) {
        t.world.Scenes().LoadScene(scene);
        t.world.Step(0.01f);
    }
};

// Loading the second scene destroys the first watcher while the first resident stays, so the
// watcher still sees it. The second resident then wakes, is refused and goes without holding the
// place.
TEST(WorldInstanceTest, ARunLongInstanceStaysAcrossLoadsAndACopyRemovesItself) {
    ResidentWorld w(true);
    w.Load(0);
    w.Load(1);
    EXPECT_EQ(Holder(), "first");
    EXPECT_FALSE(w.t.world.Objects().Find("second"));
    // The copy woke and went; the instance holds its place while it is destroyed.
    w.t.world.Destroy(*w.t.world.Objects().Find("first"));
    w.t.world.Step(0.01f);
    EXPECT_EQ(Holder(), "none");
    EXPECT_EQ(notes, (std::vector<std::string>{"awake first", "watcher sees first",
                                               "destroy second", "destroy first holding"}));
}

// Here the first resident leaves with its scene and frees the place before its watcher is
// destroyed. The second resident wakes after both, so its claim succeeds.
TEST(WorldInstanceTest, ASceneLongInstanceGoesWithItsSceneAndTheNextSceneBringsTheNext) {
    ResidentWorld w(false);
    w.Load(0);
    w.Load(1);
    EXPECT_EQ(Holder(), "second");
    EXPECT_EQ(notes, (std::vector<std::string>{"awake first", "destroy first holding",
                                               "watcher sees none", "awake second"}));
}

}  // namespace
