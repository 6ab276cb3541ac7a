#pragma once

#include "engine/tween/Tween.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Engine;

// The tweens of one world. The engine steps them once per frame, after the
// routines and before the late updates, so late updates see where they are.
class TweenRunner {
public:
    explicit TweenRunner(Engine& world) : world_(world) {}
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    // Takes `state` over; its start values must already be taken.
    Tween Start(TweenState state);
    void Step();
    // Tweens that are still stepped.
    std::size_t Count() const { return tweens_.size(); }

private:
    Engine& world_;
    std::vector<std::shared_ptr<TweenState>> tweens_;
};

}  // namespace engine
