#pragma once

#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/tween/Easing.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

// What a running tween knows. The world's TweenRunner steps it; handles share it.
struct TweenState {
    Ref<engine::Transform> target;
    float duration = 0;
    float elapsed = 0;
    Easing easing;
    bool unscaledTime = false;
    bool running = true;
    // A tween starts counting in the frame after the one it was made in, so
    // none of its time is time that had passed before it existed.
    std::uint64_t madeInFrame = 0;
    // Sets the target to a share of the way (eased); Finish sets the exact end.
    std::function<void(engine::Transform&, float)> at;
    std::function<void(engine::Transform&)> finish;
};

// A handle to a tween. It runs in scaled game time unless told otherwise and
// ends by itself when its time is up or its target is gone.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> state) : state_(std::move(state)) {}

    // Neither complete nor killed, and its target lives.
    bool IsActive() const;
    // Stops it where it stands.
    void Kill();

    Tween& SetEase(Easing easing);
    // Runs on while game time stands still (time scale 0).
    Tween& SetUnscaledTime(bool unscaled = true);

private:
    std::shared_ptr<TweenState> state_;
};

}  // namespace engine
