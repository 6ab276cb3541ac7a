#include "engine/tween/TransformTweens.h"

#include "engine/Engine.h"
#include "engine/Transform.h"
#include "engine/tween/TweenRunner.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace engine {

namespace {

// Easing and clock keep TweenState's defaults here; the returned handle shares the state, so the
// caller can still change them.
Tween Start(Transform& target, float duration, std::function<void(Transform&, float)> at,
            std::function<void(Transform&)> finish) {
    TweenState state;
    state.target = target;
    state.duration = duration;
    state.at = std::move(at);
    state.finish = std::move(finish);
    return target.World().Tweens().Start(std::move(state));
}

// The punch as a share of `amount` over the eased share of the way: straight
// stretches between turning points of shrinking size and alternating side,
// starting and ending at 0.
float PunchAt(float t, const std::vector<float>& turns) {
    // Needs at least two turning points; PunchTurns gives three or more.
    const float stretches = static_cast<float>(turns.size() - 1);
    // Clamped because a curve easing may leave 0..1, which would index outside `turns`. With turns
    // 0, 1, -0.5, 0 and t = 0.5, place is 1.5, halfway from 1 to -0.5, which gives 0.25.
    const float place = std::clamp(t, 0.0f, 1.0f) * stretches;
    // At t = 1 `place` equals the number of stretches; the limit keeps i + 1 on the last turning
    // point.
    const std::size_t i = std::min(static_cast<std::size_t>(place), turns.size() - 2);
    const float within = place - static_cast<float>(i);
    return turns[i] + (turns[i + 1] - turns[i]) * within;
}

std::vector<float> PunchTurns(int vibrato, float elasticity) {
    // A negative vibrato counts as 0, so there is at least one swing to divide by.
    const int swings = std::max(vibrato, 0) + 1;
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    std::vector<float> turns{0};
    for (int k = 0; k < swings; ++k) {
        // Sizes fall in even steps. Vibrato 2 and elasticity 0.5 make three swings of sizes 1, 2/3
        // and 1/3, stored as 1, -1/3 and 1/3.
        const float size = 1 - static_cast<float>(k) / static_cast<float>(swings);
        turns.push_back(k % 2 == 0 ? size : -size * elasticity);
    }
    turns.push_back(0);
    return turns;
}

// The lift of a jump `height` high at a share of its way.
float JumpLift(float height, float share) { return 4 * height * share * (1 - share); }

}  // namespace

Tween MoveTo(Transform& target, Vector3 position, float duration) {
    const Vector3 from = target.Position();
    return Start(
        target, duration,
        [from, position](Transform& t, float share) {
            t.SetPosition(Vector3::Lerp(from, position, share));
        },
        [position](Transform& t) { t.SetPosition(position); });
}

Tween JumpTo(Transform& target, Vector3 position, float height, float duration) {
    const Vector3 from = target.Position();
    return Start(
        target, duration,
        [from, position, height](Transform& t, float share) {
            // The lift is 0 at shares 0 and 1, so it leaves both ends in place. A height of 2 at
            // share 0.25 lifts by 4 * 2 * 0.25 * 0.75 = 1.5.
            t.SetPosition(Vector3::Lerp(from, position, share) +
                          Vector3::Up() * JumpLift(height, share));
        },
        [position](Transform& t) { t.SetPosition(position); });
}

Tween LocalJumpTo(Transform& target, Vector3 localPosition, float height, float duration) {
    const Vector3 from = target.LocalPosition();
    return Start(
        target, duration,
        [from, localPosition, height](Transform& t, float share) {
            t.SetLocalPosition(Vector3::Lerp(from, localPosition, share) +
                               Vector3::Up() * JumpLift(height, share));
        },
        [localPosition](Transform& t) { t.SetLocalPosition(localPosition); });
}

Tween PunchScale(Transform& target, Vector3 amount, float duration, int vibrato, float elasticity) {
    const Vector3 from = target.LocalScale();
    return Start(
        target, duration,
        [from, amount, turns = PunchTurns(vibrato, elasticity)](Transform& t, float share) {
            t.SetLocalScale(from + amount * PunchAt(share, turns));
        },
        [from](Transform& t) { t.SetLocalScale(from); });
}

Tween RotateTo(Transform& target, Vector3 degrees, float duration) {
    const Quaternion from = target.Rotation();
    const Quaternion to = Quaternion::Euler(degrees);
    return Start(
        target, duration,
        [from, to](Transform& t, float share) {
            t.SetRotation(Quaternion::Slerp(from, to, share));
        },
        [to](Transform& t) { t.SetRotation(to); });
}

}  // namespace engine
