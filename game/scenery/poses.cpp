/*
 * Settles on a pose number once at Start and hands it to the animator as the integer "pose";
 * without an animator it logs an error instead.
 */
#include "game/scenery/poses.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/RandomGenerator.h"
#include "engine/SceneObject.h"
#include "engine/components/Animator.h"

namespace game {

void poses::Describe(engine::ComponentTypeBuilder<poses>& type) {
    type.Field("pose", &poses::pose);
}

void poses::Start() {
    // Pose 12 is kept when the scene asks for it, though never drawn.
    if (pose <= 0) pose = World().Random().Range(1, 12);
    // A number drawn above can't get here, so at most one draw is made: 15 is redrawn, 7 stays.
    if (pose > 12) pose = World().Random().Range(1, 12);
    if (auto* animator = Owner().GetComponent<engine::Animator>()) {
        animator->SetInteger("pose", pose);
    } else {
        World().Log("scenery")->error("poses on {}: no animation controller for pose {}",
                                      engine::Quote(Owner().name), pose);
    }
}

}  // namespace game
