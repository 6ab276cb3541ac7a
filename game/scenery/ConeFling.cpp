/*
 * FlingMaker checks its input, turns the cone to the heading at once, then starts two tweens of
 * equal random duration, one for the tumble and one for the jump. Ranges come from the fields and
 * the world's random generator, and a rejected call leaves the cone untouched.
 */
#include "game/scenery/ConeFling.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/RandomGenerator.h"
#include "engine/tween/TransformTweens.h"

#include <utility>

namespace game {

void ConeFling::Describe(engine::ComponentTypeBuilder<ConeFling>& type) {
    type.Field("radius", &ConeFling::radius)
        .Field("jumpMin", &ConeFling::jumpMin)
        .Field("jumpMax", &ConeFling::jumpMax)
        .Field("timeMin", &ConeFling::timeMin)
        .Field("timeMax", &ConeFling::timeMax);
}

void ConeFling::FlingMaker(engine::SceneObject* g, std::optional<engine::Vector3> f) {
    // The cone is tested first and f is read only when it holds a value; a zero vector counts as
    // no heading because it gives no direction to look along.
    const char* missing = !g                                                 ? "no cone"
                          : !f || f->Normalized() == engine::Vector3::Zero() ? "no heading"
                                                                             : nullptr;
    if (missing) {
        if (!std::exchange(warned_, true))
            World().Log("scenery")->error("ConeFling on {}: a fling with {} is ignored",
                                          engine::Quote(Owner().name), missing);
        return;
    }
    engine::RandomGenerator& random = World().Random();
    engine::Transform& cone = g->Transform();
    const float duration = random.Range(timeMin, timeMax);
    // Set before RotateTo, so the tumble starts from the heading and not from the cone's old
    // rotation.
    cone.SetRotation(engine::Quaternion::LookRotation(*f));
    const float pitch = random.Range(0.0f, 120.0f);
    const float roll = random.Range(-40.0f, 40.0f);
    engine::RotateTo(cone, {pitch, 0, roll}, duration);
    const float x = random.Range(-radius, radius);
    // Drawn from 0 up, so with a positive radius the landing spot has no negative local z, while x
    // may fall to either side.
    const float z = random.Range(0.0f, radius);
    const float height = random.Range(jumpMin, jumpMax);
    engine::LocalJumpTo(cone, {x, cone.LocalPosition().y, z}, height, duration);
}

}  // namespace game
