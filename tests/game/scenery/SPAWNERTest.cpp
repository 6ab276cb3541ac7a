/*
 * Runs a spawner that sends out copies of person templates and checks when they come, who they
 * are, where they stand and how many live at once. Crowd builds the spawner with its templates,
 * and its Frames method steps the world and notes each newcomer with the frame it came in. The
 * tests then compare those records with the spawner's fields or with a second generator of the
 * same seed. Most tests raise maxAlive to 1000 so that the cap never holds anyone back.
 */
#include "engine/ComponentRegistry.h"
#include "engine/ObjectStore.h"
#include "engine/RandomGenerator.h"
#include "game/scenery/SPAWNER.h"

#include "engine/components/Collider.h"
#include "engine/components/Physics.h"
#include "game/scenery/DESTROYER.h"
#include "game/scenery/SceneryComponents.h"
#include "platform/simulated/SimulatedCharacterKit.h"
#include "platform/simulated/SimulatedComponents.h"
#include "support/ExpectNear.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using platform::MakerStep;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr float kFrame = 0.25f;  // exact in binary, so waits end on known frames

// A record made in the frame the person appeared, so position and rotation stay as they were at
// the spawn. The pointer is good only while that person lives.
struct Person {
    int frame;  // the frame it appeared in, from 1
    SceneObject* object;
    std::string name;
    Vector3 position;
    Quaternion rotation;
};

// A spawner turned a quarter to the right, so its right axis is the world's
// back, with eight hidden person templates as a level holds them: four women,
// then four men, each with its kit parts and a collider.
struct Crowd {
    // Passing fewer templates than SPAWNER::kTemplates leaves the end of the list missing, which
    // one test needs.
    explicit Crowd(std::uint32_t seed = 7, int templates = SPAWNER::kTemplates)
        : t(engine::EngineOptions{.seed = seed}) {
        platform::RegisterSimulatedComponents(t.world.Registry());
        RegisterSceneryComponents(t.world.Registry());
        SceneObject& place = t.world.CreateObject("Spawner");
        place.Transform().SetPosition({5, 0, 10});
        place.Transform().SetEulerAngles({0, 90, 0});
        spawner = &place.AddComponent<SPAWNER>();
        spawner->deviation = 30;
        for (int i = 0; i < templates; ++i) spawner->characters.push_back(&Template(i));
    }

    // The index decides the sex, 0 to 3 female and the rest male, and becomes part of the name, so
    // a copy can be traced back to its draw.
    SceneObject& Template(int i) {
        SceneObject& person = t.world.CreateObject("Person" + std::to_string(i));
        if (i < 4) {
            person.AddComponent<platform::SimulatedFemaleCharacterMaker>();
        } else {
            person.AddComponent<platform::SimulatedMaleCharacterMaker>();
        }
        person.AddComponent<platform::SimulatedAnimationPlayer>();
        person.AddComponent<engine::Collider>().isTrigger = true;
        person.SetActive(false);
        return person;
    }

    // Steps frames, noting the people that came in each.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            t.world.Step(kFrame);
            ++frame;
            for (const auto& object : t.world.Objects().All()) {
                if (!object->name.ends_with("(Clone)") || Seen(*object)) continue;
                // Added together with the entry in people, so both lists share their indexes.
                seen.emplace_back(*object);
                people.push_back({frame, object.get(), object->name, object->Transform().Position(),
                                  object->Transform().Rotation()});
            }
        }
    }

    // By live handle: a new person may take a removed one's address.
    bool Seen(const SceneObject& object) const {
        for (const auto& ref : seen)
            if (ref.Get() == &object) return true;
        return false;
    }

    // Counts the copies still in the world, unlike people, which also keeps those that are gone.
    int Living() {
        int living = 0;
        for (const auto& object : t.world.Objects().All())
            living += object->name.ends_with("(Clone)") ? 1 : 0;
        return living;
    }

    testing_support::TestWorld t;
    SPAWNER* spawner = nullptr;
    int frame = 0;
    std::vector<Person> people;
    std::vector<engine::Ref<SceneObject>> seen;
};

TEST(SPAWNERTest, TheFirstPersonComesOnTheSecondFrameAndTheNextAfterTheDrawnWait) {
    Crowd crowd;
    crowd.spawner->maxAlive = 1000;
    crowd.Frames(1);
    EXPECT_TRUE(crowd.people.empty()) << "the counter must pass the wait of 0, not reach it";
    crowd.Frames(1);
    ASSERT_EQ(crowd.people.size(), 1u);
    EXPECT_EQ(crowd.people[0].frame, 2);

    std::set<float> waits;
    for (int i = 0; i < 40; ++i) {
        // Read right after a spawn, this is the wait for the next person. A wait of 2 s is 8
        // frames, so the next one comes 9 frames after the last.
        const float wait = crowd.spawner->randomTime;
        waits.insert(wait);
        const int last = crowd.people.back().frame;
        const auto before = crowd.people.size();
        while (crowd.people.size() == before) crowd.Frames(1);
        // Counted from the spawn frame's own Δt, the counter passes the wait
        // one frame after it reaches it.
        EXPECT_EQ(crowd.people.back().frame - last, static_cast<int>(wait / kFrame) + 1);
    }
    // The waits are whole seconds, and 40 of them are enough for 1, 2 and 3 all to turn up.
    EXPECT_EQ(waits, (std::set<float>{1, 2, 3}));
}

// The draws in their order: the template, the offset along the right axis,
// the turn, then the next wait; the kit dresses each by its template's sex.
TEST(SPAWNERTest, EachPersonIsTheDrawnTemplateDressedAndPlacedByTheDrawsInOrder) {
    Crowd crowd(11);
    crowd.spawner->maxAlive = 1000;
    engine::RandomGenerator expected(11);
    crowd.Frames(200);
    // 200 frames hold at least 16 people even if each wait is the longest, 13 frames between
    // spawns. The check keeps the loop below from passing on an empty list.
    ASSERT_GT(crowd.people.size(), 10u);
    std::set<bool> sexes;
    for (const Person& person : crowd.people) {
        const int coin = expected.Range(0, 8);
        const float offset = expected.Range(-1.0f, 1.0f);
        const float turn = expected.Range(-30.0f, 30.0f);
        // The value is not needed here, but the draw must be made, or every later person would be
        // compared with the wrong numbers.
        expected.Range(1, 4);
        SCOPED_TRACE(person.name);
        EXPECT_EQ(person.name, "Person" + std::to_string(coin) + "(Clone)");
        EXPECT_NEAR(person.position.x, 5, 1e-4f);
        // The right axis points along -z, so an offset of 0.5 puts the person at z = 9.5 and
        // leaves x at 5.
        EXPECT_NEAR(person.position.z, 10 - offset, 1e-4f);
        // The drawn turn adds to the spawner's own 90 degrees; with a deviation of 30, people face
        // between 60 and 120.
        const Quaternion facing = Quaternion::Euler({0, 90 + turn, 0});
        testing_support::ExpectNear(person.rotation * Vector3::Forward(),
                                    facing * Vector3::Forward());
        EXPECT_TRUE(person.object->ActiveSelf());
        EXPECT_EQ(person.object->Transform().Parent(), nullptr);

        const bool female = coin < 4;
        sexes.insert(female);
        using Female = platform::SimulatedFemaleCharacterMaker;
        using Male = platform::SimulatedMaleCharacterMaker;
        // A copy has only the maker of its template's sex, so the other one must not be looked up.
        const auto& steps = female ? person.object->GetComponent<Female>()->steps
                                   : person.object->GetComponent<Male>()->steps;
        // The order counts as well: prepare first, then change the looks, then bake.
        EXPECT_THAT(steps, ElementsAre(MakerStep::Prepare, MakerStep::RandomizeAppearance,
                                       MakerStep::Bake));
        EXPECT_THAT(person.object->GetComponent<platform::SimulatedAnimationPlayer>()->played,
                    ElementsAre(female ? "FemaleWalk" : "MaleWalk"));
    }
    EXPECT_EQ(sexes.size(), 2u);
    // The spawner keeps its last drawn index. The digit sits at position 6, right after "Person",
    // so "Person3(Clone)" gives 3.
    EXPECT_EQ(crowd.spawner->coin, std::stoi(crowd.people.back().name.substr(6, 1)));
}

TEST(SPAWNERTest, TheSameSeedSendsOutTheSamePeople) {
    // Each run builds its own crowd and turns every person into a line of frame, name, z and
    // heading, so one comparison covers timing, choice and placement.
    auto run = [](std::uint32_t seed) {
        Crowd crowd(seed);
        crowd.spawner->maxAlive = 1000;
        crowd.Frames(120);
        std::vector<std::string> out;
        for (const Person& p : crowd.people)
            out.push_back(std::to_string(p.frame) + " " + p.name + " " +
                          std::to_string(p.position.z) + " " +
                          std::to_string(p.rotation.EulerAngles().y));
        return out;
    };
    const auto first = run(5);
    EXPECT_EQ(run(5), first);
    // Without this, a spawner that ignored its seed would pass as well.
    EXPECT_NE(run(6), first);
}

TEST(SPAWNERTest, AtMostMaxAliveLiveAndAFreedPlaceIsFilledAtOnce) {
    Crowd crowd;
    crowd.spawner->maxAlive = 3;
    // 25 s are long enough for more than three people, so it is the cap that stops at three.
    crowd.Frames(100);
    EXPECT_EQ(crowd.Living(), 3);
    EXPECT_EQ(crowd.people.size(), 3u);

    // A destroyer at the end of the walk takes one; the next waits no more.
    SceneObject& end = crowd.t.world.CreateObject("End");
    end.AddComponent<engine::Collider>().isTrigger = true;
    end.AddComponent<DESTROYER>();
    ASSERT_TRUE(engine::Physics::Trigger(end, *crowd.people[0].object));
    // The spawner's wait ran out while the cap held it back, so one frame is enough for the
    // replacement.
    crowd.Frames(1);
    EXPECT_EQ(crowd.people.size(), 4u);
    EXPECT_EQ(crowd.Living(), 3);
    // The first handle has gone empty, which shows that this very person was removed and not
    // another.
    EXPECT_FALSE(crowd.seen[0]);
}

TEST(SPAWNERTest, ATemplateListShorterThanEightMakesNobodyForTheMissingOnesAndSaysSoOnce) {
    // Only the first two of the eight places are filled. Draws still run over all eight, so one
    // that hits an empty place makes nobody.
    Crowd crowd(3, 2);
    crowd.spawner->maxAlive = 1000;
    crowd.Frames(400);
    std::set<std::string> names;
    for (const Person& p : crowd.people) names.insert(p.name);
    EXPECT_EQ(names, (std::set<std::string>{"Person0(Clone)", "Person1(Clone)"}));
    EXPECT_EQ(crowd.t.log->Count("person template"), 1);
    EXPECT_THAT(crowd.t.log->Lines().front().text, HasSubstr("2 of 8 set"));
}

TEST(SPAWNERTest, APersonWithoutItsKitPartsIsMadeWithoutThemAndSaidOnce) {
    Crowd crowd;
    crowd.spawner->maxAlive = 1000;
    for (auto& ref : crowd.spawner->characters) {
        SceneObject& bare = crowd.t.world.CreateObject(ref->name);
        bare.SetActive(false);
        ref = &bare;
    }
    crowd.Frames(100);
    // 100 frames bring at least eight people, so the single log line below covers several
    // incomplete ones.
    EXPECT_GT(crowd.people.size(), 5u);
    EXPECT_EQ(crowd.t.log->Count("lacks its"), 1);
}

}  // namespace
}  // namespace game
