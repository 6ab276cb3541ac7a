/*
 * Start draws the delay into time, replacing any value set before, and Update adds up frame time
 * in counter until it passes that delay, then disables the animator.
 */
#include "game/scenery/RagDoll.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/RandomGenerator.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/components/Animator.h"

namespace game {

void RagDoll::Describe(engine::ComponentTypeBuilder<RagDoll>& type) {
    type.Field("time", &RagDoll::time).Field("counter", &RagDoll::counter);
}

void RagDoll::Start() { time = World().Random().Range(1.0f, 4.0f); }

void RagDoll::Update() {
    counter += World().Time().DeltaTime();
    if (counter <= time) return;
    // Every frame after, as something else may switch it back on.
    if (auto* animator = Owner().GetComponent<engine::Animator>()) {
        animator->enabled = false;
    } else if (!warnedNoAnimator_) {
        // Update comes back here every frame once the delay is over, so without the flag the error
        // would be logged each time.
        warnedNoAnimator_ = true;
        World().Log("scenery")->error("RagDoll on {}: no animation controller to stop",
                                      engine::Quote(Owner().name));
    }
}

}  // namespace game
