/*
 * Places an object on a spline path and avoids repeating the path lookup while its inputs are
 * unchanged. Place finds the point and records the inputs that gave it; MoveTo sets the position
 * and records the resulting local placement. LateUpdate compares the current state with both
 * records: changed inputs lead to a new lookup, while a moved object or parent only needs the
 * stored point set again.
 */
#include "engine/spline/SplineFollower.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Quote.h"

#include <bit>

namespace engine {

void FieldCodec<SplinePositionMode>::Read(const nlohmann::json& json, SplinePositionMode& out,
                                          SceneReadContext&) {
    // JSON numbers compare by value, so 1.0 is accepted as well, while true and "1" are not.
    if (json != 0 && json != 1) throw FieldError("expected 0 (fraction) or 1 (distance)");
    out = static_cast<SplinePositionMode>(json.get<int>());
}

void SplineFollower::Describe(ComponentTypeBuilder<SplineFollower>& type) {
    type.Field("path", &SplineFollower::path)
        .Field("positionMode", &SplineFollower::positionMode)
        .Field("position", &SplineFollower::position);
}

void SplineFollower::SetPositionMode(SplinePositionMode mode) {
    if (mode == positionMode) return;
    // On a path of length 20, fraction 0.25 becomes distance 5, and 5 / 20 gives 0.25 again. The
    // length test below prevents a division by zero.
    const float length = path ? path->Length() : 0;
    if (mode == SplinePositionMode::Distance)
        position *= length;
    else
        position = length > 0 ? position / length : 0;
    positionMode = mode;
}

void SplineFollower::SetFraction(float fraction) {
    // The mode is assigned directly, without conversion, because the old position is overwritten
    // anyway.
    positionMode = SplinePositionMode::Fraction;
    position = fraction;
    Place();
}

void SplineFollower::SetDistance(float distance) {
    positionMode = SplinePositionMode::Distance;
    position = distance;
    Place();
}

void SplineFollower::LateUpdate() {
    const SplinePath* along = path.Get();
    // Bits, so that a NaN position compares equal to itself.
    if (along && along == placed_.path && positionMode == placed_.mode &&
        std::bit_cast<std::uint32_t>(position) == std::bit_cast<std::uint32_t>(placed_.position) &&
        along->RevisionThisFrame() == placed_.revision) {
        // The stored point is in world space, so it stays valid when a parent moves; only the
        // local position has to be worked out again.
        if (!StillWherePut()) MoveTo(placed_.point);
        return;
    }
    Place();
}

void SplineFollower::Place() {
    SplinePath* along = path.Get();
    if (!along) {
        // Once per follower: copies of a follower that said so stay quiet.
        if (!warnedNoPath_) {
            World().Log("engine")->warn("SplineFollower on {} has no path to follow",
                                        Quote(Owner().name));
        }
        warnedNoPath_ = true;
        return;
    }
    const Vector3 point = positionMode == SplinePositionMode::Distance
                              ? along->PointAtDistance(position)
                              : along->PointAtFraction(position);
    placed_.path = along;
    placed_.revision = along->RevisionThisFrame();
    placed_.mode = positionMode;
    placed_.position = position;
    placed_.point = point;
    MoveTo(point);
}

void SplineFollower::MoveTo(Vector3 point) {
    // The type is qualified because the inherited Transform() hides its name inside the class.
    engine::Transform& own = Transform();
    own.SetPosition(point);
    // Read back after the set, since the local position depends on the parents and is what
    // StillWherePut compares.
    placed_.local = own.localPosition;
    placed_.ancestors = 0;
    for (const engine::Transform* t = own.Parent(); t; t = t->Parent()) {
        // Three parents fill the array and the loop ends with a count of 3. A fourth finds the
        // array full and sets -1, so StillWherePut returns false and the point is set each frame.
        if (placed_.ancestors == kAncestorsKept) {
            placed_.ancestors = -1;
            break;
        }
        placed_.above[static_cast<std::size_t>(placed_.ancestors++)] = {
            t, t->localPosition, t->localRotation, t->localScale};
    }
}

// Whether setting the same point again would leave the object as it is: the
// same local position under parents that have not moved. Under more parents
// than are kept the point is set.
bool SplineFollower::StillWherePut() const {
    const engine::Transform& own = Transform();
    if (placed_.ancestors < 0 || own.localPosition != placed_.local) return false;
    const engine::Transform* t = own.Parent();
    for (int i = 0; i < placed_.ancestors; ++i, t = t->Parent()) {
        const Ancestor& kept = placed_.above[static_cast<std::size_t>(i)];
        // The pointer is compared first: if a parent was removed, t is null here and differs from
        // the kept one, so it is not dereferenced.
        if (t != kept.transform || t->localPosition != kept.position ||
            t->localRotation != kept.rotation || t->localScale != kept.scale)
            return false;
    }
    // Not a parent more than before.
    return t == nullptr;
}

}  // namespace engine
