/*
 * Handle calls that act on the TweenState shared with the runner; an empty handle is inactive and
 * ignores changes.
 */
#include "engine/tween/Tween.h"

namespace engine {

bool Tween::IsActive() const {
    return state_ && state_->running && state_->target && !state_->target->IsDestroyPending();
}

void Tween::Kill() {
    // The runner drops it at its next step without calling `finish`.
    if (state_) state_->running = false;
}

Tween& Tween::SetEase(Easing easing) {
    if (state_) state_->easing = std::move(easing);
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (state_) state_->unscaledTime = unscaled;
    return *this;
}

}  // namespace engine
