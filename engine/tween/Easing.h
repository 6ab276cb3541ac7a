#pragma once

#include "engine/tween/AnimationCurve.h"

namespace engine {

// How a tween covers its way over its time: maps the share of the duration
// that has passed (0..1) to the share of the way covered. A curve may leave
// 0..1 on the way (an overshoot); the tween still ends exactly on its end value.
class Easing {
public:
    // The default: out-quad, fast at first and slowing to a stop.
    Easing() = default;

    static Easing Linear();
    static Easing OutQuad();
    // The quarter-circle ease-out.
    static Easing OutCircular();
    // The curve's time span, from 0 to its last key, is laid over the tween's
    // duration and its value is the share of the way. A curve whose last key
    // is at time 0 (or before) stands at its end value from the start; one
    // without keys stays at the start until the tween ends.
    static Easing Curve(AnimationCurve curve);

    float Apply(float timeShare) const;

private:
    enum class Kind { Linear, OutQuad, OutCircular, Curve };
    Easing(Kind kind, AnimationCurve curve = {}) : kind_(kind), curve_(std::move(curve)) {}

    Kind kind_ = Kind::OutQuad;
    AnimationCurve curve_;
};

}  // namespace engine
