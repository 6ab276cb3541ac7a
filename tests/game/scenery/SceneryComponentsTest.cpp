/*
 * Loads one JSON level scene through a registry that knows the scenery types and the simulated
 * platform types, runs a single frame, then finds the live objects by name and compares their
 * fields with the scene text. The text and the checks form a pair, so a value changed in one must
 * change in the other. References to other objects are written as names in the scene and read back
 * as handles to the built objects. An empty log after loading is part of the result.
 */
#include "engine/ComponentRegistry.h"
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "game/scenery/SceneryComponents.h"

#include "engine/components/Animator.h"
#include "game/scenery/BulletsDamage.h"
#include "game/scenery/CarScalerTest.h"
#include "game/scenery/ConeFling.h"
#include "game/scenery/DESTROYER.h"
#include "game/scenery/GearExploder.h"
#include "game/scenery/RagDoll.h"
#include "game/scenery/SPAWNER.h"
#include "game/scenery/SceneryMarkers.h"
#include "game/scenery/destruction.h"
#include "game/scenery/poses.h"
#include "game/scenery/textpop.h"
#include "platform/simulated/SimulatedComponents.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace game {
namespace {

// Every scenery type by the name a level scene gives it, with the fields it sets.
TEST(SceneryComponentsTest, ALevelSceneBuildsEveryTypeWithItsFields) {
    testing_support::TestWorld t;
    // Both registrations must come before LoadScene, because the scene names its component types
    // only as text and the registry ties those names to classes.
    RegisterSceneryComponents(t.world.Registry());
    platform::RegisterSimulatedComponents(t.world.Registry());
    // Woman and Gear are inactive, yet other objects refer to them by name, so resolving a
    // reference has to reach inactive objects too.
    const auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Woman", "active": false, "components": [
            {"type": "FemaleCharacterMaker"}, {"type": "CharacterAnimationPlayer"}]},
        {"name": "Gear", "active": false},
        {"name": "Crowd", "components": [{"type": "SPAWNER", "characters": ["Woman", "Woman"],
            "randomTime": 4, "deviation": 25, "maxAlive": 6}]},
        {"name": "End", "components": [{"type": "DESTROYER"}, {"type": "Collider", "isTrigger": true}]},
        {"name": "Figure", "components": [{"type": "Animator"}, {"type": "RagDoll"},
            {"type": "poses", "pose": 12}]},
        {"name": "Gears", "components": [{"type": "GearExploder", "gearPrefab": "Gear",
            "explosionCount": 4, "maxAlive": 8}]},
        {"name": "Cones", "components": [{"type": "ConeFling", "radius": 3, "jumpMin": 0.5,
            "jumpMax": 1.5, "timeMin": 0.2, "timeMax": 0.4}]},
        {"name": "Car", "components": [{"type": "CarScalerTest", "currentScale": 0.5}]},
        {"name": "Holder", "children": [{"name": "Pop", "components": [
            {"type": "textpop", "speed": 2}, {"type": "TextMesh", "text": "+10"}]}]},
        {"name": "Crate", "components": [{"type": "destruction", "Chunks": ["Gear"],
            "HidingObjs": ["Woman"], "Health": 50, "ExplosionForce": 80, "ChunksRotation": 4,
            "strength": 9, "BreakByClick": true, "DestroyAftertime": false, "time": 3,
            "FX": "Gear", "AutoDestroy": false, "AutoDestTime": 7}]},
        {"name": "Bullet", "components": [{"type": "BulletsDamage", "Damage": 60}]},
        {"name": "Ramp", "components": [{"type": "rampfaker"}]},
        {"name": "Upgrade", "components": [{"type": "UpgradeLevel"}]}
    ]})");
    // Index 0 is the scene added here, the only one this test gives the world.
    t.world.Scenes().AddScene({"scenery", {}, scene});
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.01f);
    // The text after << is evaluated only when the check fails, which is just when the log has a
    // front line to read.
    EXPECT_TRUE(t.log->Lines().empty()) << t.log->Lines().front().text;

    // Takes a plain name or a path: "Holder/Pop" below reaches a child through its parent.
    auto find = [&](const char* name) { return t.world.Objects().Find(name); };
    const auto* spawner = find("Crowd")->GetComponent<SPAWNER>();
    // The scene lists Woman twice, and both entries must be kept: a repeated name is not merged.
    EXPECT_EQ(spawner->characters.size(), 2u);
    EXPECT_EQ(spawner->characters[1].Get(), find("Woman"));
    EXPECT_EQ(spawner->randomTime, 4);
    EXPECT_EQ(spawner->deviation, 25);
    EXPECT_EQ(spawner->maxAlive, 6);
    // The scene sets no fields on DESTROYER and RagDoll, so their presence is all there is to
    // check; the same goes for rampfaker and UpgradeLevel at the end.
    EXPECT_NE(find("End")->GetComponent<DESTROYER>(), nullptr);
    EXPECT_NE(find("Figure")->GetComponent<RagDoll>(), nullptr);
    // The pose number is read from the Animator beside the component, which shows that 12 was
    // passed on and not merely stored.
    EXPECT_EQ(find("Figure")->GetComponent<engine::Animator>()->GetInteger("pose"), 12);
    const auto* gears = find("Gears")->GetComponent<GearExploder>();
    EXPECT_EQ(gears->gearPrefab->name, "Gear");
    EXPECT_EQ(gears->explosionCount, 4);
    EXPECT_EQ(gears->maxAlive, 8);
    const auto* cones = find("Cones")->GetComponent<ConeFling>();
    EXPECT_EQ(cones->radius, 3);
    EXPECT_EQ(cones->jumpMin, 0.5f);
    EXPECT_EQ(cones->jumpMax, 1.5f);
    // The parser holds 0.2 as a double and the field is a float, so the f matters: a plain 0.2
    // here would not compare equal.
    EXPECT_EQ(cones->timeMin, 0.2f);
    EXPECT_EQ(cones->timeMax, 0.4f);
    EXPECT_EQ(find("Car")->GetComponent<CarScalerTest>()->currentScale, 0.5f);
    EXPECT_EQ(find("Holder/Pop")->GetComponent<textpop>()->speed, 2);
    // A default prop has 100 health and breaks itself after two seconds, so 50, false and 7 below
    // can only have come from the scene.
    const auto* crate = find("Crate")->GetComponent<destruction>();
    EXPECT_EQ(crate->Chunks.size(), 1u);
    EXPECT_EQ(crate->HidingObjs[0].Get(), find("Woman"));
    EXPECT_EQ(crate->Health, 50);
    EXPECT_EQ(crate->ExplosionForce, 80);
    EXPECT_EQ(crate->ChunksRotation, 4);
    EXPECT_EQ(crate->strength, 9);
    EXPECT_TRUE(crate->BreakByClick);
    EXPECT_FALSE(crate->DestroyAftertime);
    EXPECT_EQ(crate->time, 3);
    EXPECT_EQ(crate->FX->name, "Gear");
    EXPECT_FALSE(crate->AutoDestroy);
    EXPECT_EQ(crate->AutoDestTime, 7);
    EXPECT_EQ(find("Bullet")->GetComponent<BulletsDamage>()->Damage, 60);
    EXPECT_NE(find("Ramp")->GetComponent<rampfaker>(), nullptr);
    EXPECT_NE(find("Upgrade")->GetComponent<UpgradeLevel>(), nullptr);
}

}  // namespace
}  // namespace game
