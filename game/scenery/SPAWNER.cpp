/*
 * Update counts time and calls Spawn once the drawn wait has passed and a place is free. Spawn
 * draws a template into coin, makes the person through people_, which also keeps the live count,
 * has Dress give it a look and a walk, and then draws the next wait. The lower half of the
 * template indexes is treated as female and the upper half as male, so the order of characters
 * matters.
 */
#include "game/scenery/SPAWNER.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/RandomGenerator.h"
#include "engine/Time.h"
#include "platform/CharacterKit.h"

namespace game {

void SPAWNER::Describe(engine::ComponentTypeBuilder<SPAWNER>& type) {
    type.Field("characters", &SPAWNER::characters)
        .Field("randomTime", &SPAWNER::randomTime)
        .Field("timeCounter", &SPAWNER::timeCounter)
        .Field("deviation", &SPAWNER::deviation)
        .Field("coin", &SPAWNER::coin)
        .Field("maxAlive", &SPAWNER::maxAlive);
}

void SPAWNER::Update() {
    // At the cap the wait is over but nobody comes: the first free place is filled.
    if (timeCounter > randomTime && people_.Count() < maxAlive) Spawn();
    timeCounter += World().Time().DeltaTime();
}

void SPAWNER::Spawn() {
    engine::RandomGenerator& random = World().Random();
    coin = random.Range(0, kTemplates);
    if (const engine::SceneObject* original = Template()) {
        const engine::Transform& here = Transform();
        // Up to one unit to either side along this object's own right axis, so the line of
        // arrivals turns with the spawner.
        const engine::Vector3 position = here.Position() + here.Right() * random.Range(-1.0f, 1.0f);
        // Multiplied on the right, the random turn is about the spawner's own up axis, even when
        // the spawner is tilted.
        const engine::Quaternion rotation =
            here.Rotation() * engine::Quaternion::AngleAxis(random.Range(-deviation, deviation),
                                                            engine::Vector3::Up());
        Dress(people_.Make(*original, position, rotation), coin < kTemplates / 2);
    }
    // Reached also when the template is missing, so a failed draw costs a full wait instead of a
    // new try every frame.
    randomTime = static_cast<float>(random.Range(1, 4));
    timeCounter = 0;
}

const engine::SceneObject* SPAWNER::Template() {
    // A negative coin would turn into a huge index here and fail the bounds test below.
    const auto index = static_cast<std::size_t>(coin);
    if (index < characters.size() && characters[index]) return characters[index].Get();
    if (!warnedTemplate_) {
        warnedTemplate_ = true;
        World().Log("scenery")->error(
            "SPAWNER on {}: person template {} is missing ({} of {} set); a draw of a "
            "missing one makes nobody",
            engine::Quote(Owner().name), coin, characters.size(), kTemplates);
    }
    return nullptr;
}

void SPAWNER::Dress(engine::SceneObject& person, bool female) {
    platform::CharacterMaker* maker = nullptr;
    if (female) {
        maker = person.GetComponent<platform::FemaleCharacterMaker>();
    } else {
        maker = person.GetComponent<platform::MaleCharacterMaker>();
    }
    auto* player = person.GetComponent<platform::CharacterAnimationPlayer>();
    // One flag covers both parts, so only the first incomplete person is logged; if it lacks both,
    // the message names the maker.
    if ((!maker || !player) && !warnedKit_) {
        warnedKit_ = true;
        World().Log("scenery")->error(
            "SPAWNER on {}: the person {} lacks its {}; it is made without",
            engine::Quote(Owner().name), engine::Quote(person.name),
            !maker ? (female ? "female character maker" : "male character maker")
                   : "animation player");
    }
    if (maker) {
        maker->Prepare();
        maker->RandomizeAppearance();
    }
    if (player)
        player->Play(female ? platform::kFemaleWalkAnimation : platform::kMaleWalkAnimation);
    // Kept apart from the block above because Bake comes after the walk has been started, while
    // Prepare and RandomizeAppearance come before it.
    if (maker) maker->Bake();
}

}  // namespace game
