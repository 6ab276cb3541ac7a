#include "engine/tween/TweenRunner.h"

#include "engine/Engine.h"
#include "engine/Time.h"

namespace engine {

Tween TweenRunner::Start(TweenState state) {
    state.madeInFrame = world_.Time().FrameCount();
    tweens_.push_back(std::make_shared<TweenState>(std::move(state)));
    return Tween(tweens_.back());
}

void TweenRunner::Step() {
    if (tweens_.empty()) return;
    const Time& time = world_.Time();
    // By index over those that exist now: a tween made while stepping waits a frame anyway.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<TweenState> tween = tweens_[i];
        if (!Tween(tween).IsActive()) {
            // Gone with its target, silently, as a scene unload takes its tweens.
            tween->running = false;
            continue;
        }
        if (tween->madeInFrame == time.FrameCount()) continue;
        tween->elapsed += tween->unscaledTime ? time.UnscaledDeltaTime() : time.DeltaTime();
        Transform& target = *tween->target;
        if (!(tween->elapsed < tween->duration)) {
            tween->finish(target);
            tween->running = false;
        } else {
            tween->at(target, tween->easing.Apply(tween->elapsed / tween->duration));
        }
    }
    std::erase_if(tweens_, [](const auto& tween) { return !tween->running; });
}

}  // namespace engine
