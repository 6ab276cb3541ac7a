/*
 * Breaks a prop in each of the ways tested here: by its own timer, by damage, by a fast hit, by
 * the player's trigger, by a press and by calling Crushing directly. Each test builds its own
 * Prop, prepares settings or random seed where the start depends on them, and calls Make before
 * acting on it. A break is read from the switched-off renderer, removal from a failed lookup by
 * name, and sound and vibration from what the world and host recorded. Expected random values come
 * from a second generator with the same seed, so the order of draws matters.
 */
#include "engine/InputState.h"
#include "engine/ObjectStore.h"
#include "engine/RandomGenerator.h"
#include "game/scenery/destruction.h"

#include "engine/components/AudioSource.h"
#include "engine/components/Collider.h"
#include "engine/components/Physics.h"
#include "engine/components/Renderer.h"
#include "engine/components/Rigidbody.h"
#include "game/feedback/HapticHandler.h"
#include "game/level/UiHandler.h"
#include "game/scenery/BulletsDamage.h"
#include "game/state/ProgressKeys.h"
#include "support/GameWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::Physics;
using engine::SceneObject;
using engine::Vector3;
using platform::HapticKind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A level controller with its haptics, and a prop as a level holds it: solid,
// drawn, with a body and a sound, a whole part shown until it breaks, three
// hidden pieces with bodies and a hidden effect. Made hidden and shown once
// its fields are set, as a scene makes it.
struct Prop {
    // Without a sound no AudioSource is added and the sound pointer stays null, for which Played
    // answers 0.
    explicit Prop(bool withSound = true) {
        level.AddComponent<UiHandler>();
        level.AddComponent<HapticHandler>();
        // Hidden before any component is added, so that the prop's start waits for Make and a test
        // can still change settings or seed the generator first.
        object.SetActive(false);
        object.AddComponent<engine::Collider>();
        object.AddComponent<engine::Renderer>();
        object.AddComponent<engine::Rigidbody>();
        if (withSound) {
            sound = &object.AddComponent<engine::AudioSource>();
            sound->clip = "smash";
        }
        prop = &object.AddComponent<destruction>();
        SceneObject& whole = game.world.CreateObject("Whole", &object);
        // Hidden at first, so that the first test can see that making the prop shows it.
        whole.SetActive(false);
        prop->HidingObjs.push_back(&whole);
        for (int i = 0; i < 3; ++i) {
            SceneObject& piece = game.world.CreateObject("Piece" + std::to_string(i), &object);
            piece.AddComponent<engine::Rigidbody>();
            piece.SetActive(false);
            prop->Chunks.push_back(&piece);
        }
        SceneObject& fx = game.world.CreateObject("FX", &object);
        fx.SetActive(false);
        prop->FX = &fx;
        Settings(true, true);
    }
    // Shown: "when created".
    destruction& Make() {
        object.SetActive(true);
        return *prop;
    }
    // Both values are stored as booleans; the bad setting test stores a number instead to make the
    // reading fail.
    void Settings(bool haptic, bool sound) {
        game.saved.Set(keys::kHaptic, haptic);
        game.saved.Set(keys::kSound, sound);
    }
    // A top-level object with a collider. It carries BulletsDamage only when a damage is given;
    // otherwise just its speed or its tag can break the prop.
    SceneObject& Other(const std::string& name, std::optional<int> damage = std::nullopt) {
        SceneObject& other = game.world.CreateObject(name);
        other.AddComponent<engine::Collider>();
        if (damage) other.AddComponent<BulletsDamage>().Damage = *damage;
        return other;
    }
    // Frames last a tenth of a second, so the tests look shortly before and shortly after a
    // deadline, not at the exact instant.
    void Run(double seconds) { game.Run(seconds, 0.1f); }

    // Reads through the object itself, so ask this only while the prop exists. Gone looks the name
    // up instead and can be asked after the removal.
    bool Broken() const { return object.GetComponent<engine::Renderer>()->enabled == false; }
    bool Gone() { return game.world.Objects().Find("Prop") == nullptr; }
    int Played() const { return sound ? static_cast<int>(sound->played.Count()) : 0; }
    const std::vector<HapticKind>& Vibrations() const { return game.host.haptics->Played(); }

    // The world must stay declared before level and object, whose initialisers create them in it;
    // members are initialised in the order of declaration.
    testing_support::GameWorld game;
    SceneObject& level = game.world.CreateObject("Level");
    SceneObject& object = game.world.CreateObject("Prop");
    destruction* prop = nullptr;
    engine::AudioSource* sound = nullptr;
};

TEST(destructionTest, ADefaultPropBreaksItselfAtTwoSecondsAndIsRemovedFifteenLater) {
    Prop p;
    p.Make();
    EXPECT_TRUE(p.prop->HidingObjs[0]->ActiveSelf());
    p.Run(1.9);
    EXPECT_FALSE(p.Broken());
    p.Run(0.2);
    EXPECT_TRUE(p.Broken());
    // The break came between 1.9 and 2.1 s. This run ends at 16.9 s, just before the removal due
    // about 17 s, and the next one ends at 17.1 s, just after it.
    p.Run(14.8);
    EXPECT_FALSE(p.Gone());
    p.Run(0.2);
    EXPECT_TRUE(p.Gone());
}

TEST(destructionTest, ABreakHidesTheWholeShowsThePiecesAndTheEffectAndPushesEachPieceByTheDraws) {
    Prop p(false);
    destruction& prop = p.Make();
    prop.AutoDestroy = false;
    // Seeded after Make, so that nothing drawn while the prop starts can shift the sequence away
    // from the expected generator.
    p.game.world.Random().Seed(21);
    engine::RandomGenerator expected(21);
    prop.Crushing();

    EXPECT_FALSE(prop.HidingObjs[0]->ActiveSelf());
    EXPECT_TRUE(prop.FX->ActiveSelf());
    EXPECT_FALSE(p.object.GetComponent<engine::Collider>()->enabled);
    EXPECT_TRUE(p.object.GetComponent<engine::Rigidbody>()->isKinematic);
    for (const auto& chunk : prop.Chunks) {
        SCOPED_TRACE(chunk->name);
        EXPECT_TRUE(chunk->ActiveSelf());
        const auto& applied = chunk->GetComponent<engine::Rigidbody>()->applied;
        ASSERT_EQ(applied.Count(), 3u);
        // Two draws belong to each piece, a before b, with the pieces in list order. Swapping the
        // draws or adding one breaks the match for what follows. A draw of a = 2 gives a second
        // push of (0, 0, -40).
        const float a = expected.Range(-5.0f, 5.0f);
        const float b = expected.Range(-5.0f, 5.0f);
        EXPECT_EQ(applied[0].value, (Vector3{0, 0, -200}));
        EXPECT_FALSE(applied[0].torque);
        EXPECT_EQ(applied[1].value, (Vector3{0, 0, -20 * a}));
        EXPECT_EQ(applied[2].value, (Vector3{-20 * b, 0, 0}));
        for (const auto& push : applied) EXPECT_EQ(push.space, engine::Space::Self);
    }
}

// 100 - 34 - 34 = 32 after two hits, -2 after the third; each source is spent.
TEST(destructionTest, DamageSourcesBreakADefaultPropOnTheThirdHit) {
    Prop p;
    destruction& prop = p.Make();
    for (int hit = 1; hit <= 3; ++hit) {
        SCOPED_TRACE(hit);
        // The hit below has a speed of 1, too slow to break the prop by itself, so only the damage
        // counts.
        SceneObject& bullet = p.Other("Bullet", 34);
        // The bullet hears of it first and asks for its own removal; it counts.
        ASSERT_TRUE(Physics::Collide(bullet, p.object, {0, 0, 1}));
        EXPECT_EQ(p.Broken(), hit == 3);
        // The step carries out the bullet's removal, so the next round starts without it. Three
        // such steps take 0.03 s, far from the automatic break at two seconds.
        p.game.world.Step(0.01f);
        EXPECT_EQ(p.game.world.Objects().Find("Bullet"), nullptr);
    }
    EXPECT_EQ(prop.Health, -2);
}

TEST(destructionTest, AHitBreaksThePropOnlyFasterThanItsStrength) {
    struct Case {
        Vector3 relativeVelocity;
        bool breaks;
    };
    // Speed is the length of the whole vector: (3, 0, 4) gives exactly 5 and the prop holds, (3,
    // 0, 4.01) gives about 5.008 and it breaks. The last case has speed 6 straight down, so the
    // direction does not matter.
    for (const Case& c :
         {Case{{3, 0, 4}, false}, Case{{3, 0, 4.01f}, true}, Case{{0, -6, 0}, true}}) {
        Prop p;
        p.Make();
        SCOPED_TRACE(c.relativeVelocity.z);
        ASSERT_TRUE(Physics::Collide(p.Other("Car"), p.object, c.relativeVelocity));
        EXPECT_EQ(p.Broken(), c.breaks);
    }
}

TEST(destructionTest, OnlyThePlayersCarBreaksItThroughATrigger) {
    // The car carries no damage and the tag is the only difference between the rounds, so the tag
    // alone decides.
    for (const char* tag : {"Player", "Untagged", "Finish"}) {
        Prop p;
        p.Make();
        p.object.GetComponent<engine::Collider>()->isTrigger = true;
        SceneObject& car = p.Other("Car");
        car.tag = tag;
        ASSERT_TRUE(Physics::Trigger(p.object, car));
        EXPECT_EQ(p.Broken(), std::string(tag) == "Player") << tag;
    }
}

TEST(destructionTest, APressBreaksItOnceWhenItBreaksByPress) {
    for (bool byPress : {false, true}) {
        SCOPED_TRACE(byPress);
        Prop p;
        destruction& prop = p.Make();
        prop.AutoDestroy = false;
        prop.BreakByClick = byPress;
        // The press is placed before the step, so that the frame has it to handle.
        p.game.world.Input().PressPointerOn(p.object);
        p.game.world.Step(0.01f);
        EXPECT_EQ(p.Broken(), byPress);
        // In the second round this shows that the press used the flag up; in the first it was
        // never set.
        EXPECT_FALSE(prop.BreakByClick);
        EXPECT_EQ(p.Played(), byPress ? 1 : 0);
    }
}

TEST(destructionTest, ItSoundsAndVibratesAsTheSettingsAllow) {
    struct Case {
        bool haptic, sound;
    };
    for (const Case& c :
         {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        // The trace reads as two digits, haptics first: 10 means haptics on and sound off.
        SCOPED_TRACE(std::to_string(c.haptic) + std::to_string(c.sound));
        Prop p;
        p.Settings(c.haptic, c.sound);
        p.Make().Crushing();
        EXPECT_EQ(p.Played(), c.sound ? 1 : 0);
        EXPECT_EQ(p.Vibrations().size(), c.haptic ? 1u : 0u);
        if (c.haptic) {
            EXPECT_EQ(p.Vibrations()[0], HapticKind::RigidImpact);
        }
    }
}

TEST(destructionTest, APropWithoutASoundNeitherSoundsNorVibrates) {
    // Both settings are on here. Turning the sound setting off still leaves the vibration, as the
    // test above shows, but a missing AudioSource stops both.
    Prop p(false);
    p.Make().Crushing();
    EXPECT_TRUE(p.Broken());
    EXPECT_THAT(p.Vibrations(), IsEmpty());
}

TEST(destructionTest, ItsSoundPlaysAtAPitchDrawnWhenItIsMade) {
    Prop p;
    // The pitch has to be the first draw after this seed; another draw added earlier in the prop's
    // start would make the comparison fail.
    p.game.world.Random().Seed(4);
    engine::RandomGenerator expected(4);
    p.Make();
    EXPECT_FLOAT_EQ(p.sound->pitch, expected.Range(0.7f, 1.1f));
    p.prop->Crushing();
    ASSERT_EQ(p.Played(), 1);
    EXPECT_FLOAT_EQ(p.sound->played[0].pitch, p.sound->pitch);
}

TEST(destructionTest, ABadSettingIsLoggedAndThePropStillBreaks) {
    Prop p;
    // A number where a boolean belongs. The haptic setting is still good, but the vibration is
    // lost along with the sound.
    p.game.saved.Set(keys::kSound, 1);
    p.Make().Crushing();
    EXPECT_TRUE(p.Broken());
    // The last piece is shown, so the loop over the pieces ran to its end in spite of the bad
    // setting.
    EXPECT_TRUE(p.prop->Chunks[2]->ActiveSelf());
    EXPECT_EQ(p.Played(), 0);
    EXPECT_THAT(p.Vibrations(), IsEmpty());
    EXPECT_EQ(p.game.log->Count("destruction on \"Prop\""), 1);
}

// A break by a hit within the first two seconds is followed by the pending
// automatic one; the removal the first break asked for comes all the same.
TEST(destructionTest, APendingAutomaticBreakBreaksItAgain) {
    Prop p;
    p.Make();
    ASSERT_TRUE(Physics::Collide(p.Other("Car"), p.object, {0, 0, 10}));
    EXPECT_EQ(p.Played(), 1);
    p.Run(2.05);
    EXPECT_EQ(p.Played(), 2);
    EXPECT_EQ(p.Vibrations().size(), 2u);
    // About 14.85 s have passed since the hit, and the next run goes past 15 s. The removal is
    // thus counted from the first break; counted from the second it would come at about 17 s.
    p.Run(12.8);
    EXPECT_FALSE(p.Gone());
    p.Run(0.3);
    EXPECT_TRUE(p.Gone());
}

TEST(destructionTest, WithoutTheLevelsHapticsItBreaksSilentlyOfVibrationAndSaysSoOnce) {
    Prop p;
    p.level.GetComponent<HapticHandler>()->enabled = false;
    p.game.world.Destroy(*p.level.GetComponent<HapticHandler>());
    // The removal is carried out in this step, so the handler is gone before the prop is made.
    p.game.world.Step(0.01f);
    destruction& prop = p.Make();
    prop.Crushing();
    // A second break plays the sound again but must not repeat the log line.
    prop.Crushing();
    EXPECT_EQ(p.Played(), 2);
    EXPECT_THAT(p.Vibrations(), IsEmpty());
    EXPECT_EQ(p.game.log->Count("no HapticHandler"), 1);
}

}  // namespace
}  // namespace game
