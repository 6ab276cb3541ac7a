/*
 * Turns a share of time into a share of the way, by formula or by sampling a curve.
 */
#include "engine/tween/Easing.h"

#include <cmath>

namespace engine {

Easing Easing::Linear() { return {Kind::Linear}; }
Easing Easing::OutQuad() { return {Kind::OutQuad}; }
Easing Easing::OutCircular() { return {Kind::OutCircular}; }
Easing Easing::Curve(AnimationCurve curve) { return {Kind::Curve, std::move(curve)}; }

float Easing::Apply(float t) const {
    switch (kind_) {
        case Kind::Linear:
            return t;
        case Kind::OutQuad:
            // Half the time covers 0.5 * 1.5 = 0.75 of the way.
            return t * (2 - t);
        case Kind::OutCircular:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Kind::Curve:
            if (curve_.Empty()) return 0;
            // With the last key at time 2, a share of 0.25 samples the curve at 0.5.
            return curve_.Evaluate(t * curve_.Keys().back().time);
    }
    return t;
}

}  // namespace engine
