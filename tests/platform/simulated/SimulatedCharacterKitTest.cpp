/*
 * Loads a scene whose one object names three character parts by type, and checks that the host's
 * simulated kit builds them and that each part records the calls made on it. The calls go through
 * the general interfaces, while the recorded steps are read by casting to the simulated types. A
 * copied person is then checked to record apart from the one it was copied from.
 */
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "platform/simulated/SimulatedCharacterKit.h"

#include "platform/desktop/HostPlatform.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace platform {
namespace {

using ::testing::ElementsAre;

// A person as a level scene holds it: the kit's parts by their type names,
// which the host registers with its simulated kit.
TEST(SimulatedCharacterKitTest, TheHostsKitBuildsThePartsAScenePersonNamesAndTheyRecordTheirCalls) {
    testing_support::TestWorld t;
    // Installed before the scene loads, since building the object needs the type names to be
    // registered by then.
    HostPlatform host = HostPlatform::Install(t.world, HostOptions{});
    nlohmann::json components = {{{"type", "FemaleCharacterMaker"}},
                                 {{"type", "MaleCharacterMaker"}},
                                 {{"type", "CharacterAnimationPlayer"}}};
    t.world.Scenes().AddScene(
        {"crowd",
         {},
         nlohmann::json{{"objects", {{{"name", "Person"}, {"components", components}}}}}});
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.01f);
    engine::SceneObject& person = *t.world.Objects().Find("Person");

    CharacterMaker* female = person.GetComponent<FemaleCharacterMaker>();
    CharacterMaker* male = person.GetComponent<MaleCharacterMaker>();
    CharacterAnimationPlayer* player = person.GetComponent<CharacterAnimationPlayer>();
    ASSERT_TRUE(female && male && player);
    // Both makers are seen through the same base type, so this shows that each lookup found its
    // own part.
    EXPECT_NE(female, male);
    female->Prepare();
    female->RandomizeAppearance();
    player->Play(kFemaleWalkAnimation);
    female->Bake();
    EXPECT_THAT(dynamic_cast<SimulatedFemaleCharacterMaker*>(female)->steps,
                ElementsAre(MakerStep::Prepare, MakerStep::RandomizeAppearance, MakerStep::Bake));
    EXPECT_TRUE(dynamic_cast<SimulatedMaleCharacterMaker*>(male)->steps.empty());
    EXPECT_THAT(dynamic_cast<SimulatedAnimationPlayer*>(player)->played, ElementsAre("FemaleWalk"));

    // A copy has parts of its own.
    engine::SceneObject& copy = t.world.Instantiate(person);
    auto* copied = copy.GetComponent<SimulatedFemaleCharacterMaker>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, female);
    copied->Bake();
    // Still the three steps from before the copy: its Bake went to the copy's own list.
    EXPECT_EQ(dynamic_cast<SimulatedFemaleCharacterMaker*>(female)->steps.size(), 3u);
}

}  // namespace
}  // namespace platform
