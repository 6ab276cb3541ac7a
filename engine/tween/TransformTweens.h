#pragma once

#include "engine/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class Transform;

// Tweens of a transform. Each takes its start value when it is made, runs with
// the default easing unless given another (Tween::SetEase) and sets its end
// value exactly when its time is up. A duration of 0 or less ends at the first
// step.

// Moves the world position to `position`.
Tween MoveTo(Transform& target, Vector3 position, float duration);

// One jump in world space: the position goes to `position` while an arc lifts
// it along the world's up axis, `height` at the middle of the way (a parabola
// over the eased share of the way), and lands on the target.
Tween JumpTo(Transform& target, Vector3 position, float height, float duration);

// One jump in the parent's space: the local position goes to `localPosition`
// while an arc lifts it along the parent's up axis, `height` at the middle of
// the way (a parabola over the eased share of the way), and lands on the target.
Tween LocalJumpTo(Transform& target, Vector3 localPosition, float height, float duration);

// Swings the local scale away from where it starts by up to `amount` and back
// to exactly the start. `vibrato` is the number of extra swings after the
// first (0: one swing out and back); each is smaller than the last, and the
// swings past the start are scaled by `elasticity` (0..1: 0 never passes it).
Tween PunchScale(Transform& target, Vector3 amount, float duration, int vibrato, float elasticity);

// Turns the world rotation to the Euler angles `degrees`, the short way.
Tween RotateTo(Transform& target, Vector3 degrees, float duration);

}  // namespace engine
