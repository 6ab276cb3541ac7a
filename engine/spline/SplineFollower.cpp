#include "engine/spline/SplineFollower.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/spline/SplineFollowers.h"

namespace engine {

void FieldCodec<SplinePositionMode>::Read(const nlohmann::json& json, SplinePositionMode& out,
                                          SceneReadContext&) {
    // JSON numbers compare by value, so 1.0 is accepted as well, while true and "1" are not.
    if (json != 0 && json != 1) throw FieldError("expected 0 (fraction) or 1 (distance)");
    out = static_cast<SplinePositionMode>(json.get<int>());
}

void SplineFollower::Describe(ComponentTypeBuilder<SplineFollower>& type) {
    type.Field("path", &SplineFollower::path_)
        .Field("positionMode", &SplineFollower::positionMode_)
        .Field("position", &SplineFollower::position_);
}

// A copy is a follower of its own: it joins the world's followers when it wakes.
SplineFollower::SplineFollower(const SplineFollower& other)
    : Behaviour(other),
      path_(other.path_),
      positionMode_(other.positionMode_),
      position_(other.position_),
      warnedNoPath_(other.warnedNoPath_) {}

SplineFollower::~SplineFollower() {
    if (followers_) followers_->Remove(*this);
}

void SplineFollower::Awake() {
    followers_ = &World().Followers();
    followers_->Add(*this);
    // One added in code gets its path later in the frame; without one by
    // the frame's end it says so.
    if (path_)
        Place();
    else
        followers_->Due(*this);
}

void SplineFollower::SetPath(SplinePath* path) {
    path_ = path;
    Place();
}

void SplineFollower::SetPositionMode(SplinePositionMode mode) {
    if (mode == positionMode_) return;
    const float length = path_ ? path_->Length() : 0;
    if (mode == SplinePositionMode::Distance)
        position_ *= length;
    else
        position_ = length > 0 ? position_ / length : 0;
    positionMode_ = mode;
}

void SplineFollower::SetFraction(float fraction) {
    positionMode_ = SplinePositionMode::Fraction;
    position_ = fraction;
    Place();
}

void SplineFollower::SetDistance(float distance) {
    positionMode_ = SplinePositionMode::Distance;
    position_ = distance;
    Place();
}

void SplineFollower::Settle() {
    const SplinePath* along = path_.Get();
    if (along && along == placed_.path && along->RevisionThisFrame() == placed_.revision) {
        if (!StillWherePut()) MoveTo(placed_.point);
        WatchPlacement();
        return;
    }
    Place();
}

void SplineFollower::Place() {
    SplinePath* along = path_.Get();
    if (!along) {
        // Once per follower: copies of a follower that said so stay quiet.
        if (!warnedNoPath_) {
            World().Log("engine")->warn("SplineFollower on {} has no path to follow",
                                        Quote(Owner().name));
        }
        warnedNoPath_ = true;
        return;
    }
    const Vector3 point = positionMode_ == SplinePositionMode::Distance
                              ? along->PointAtDistance(position_)
                              : along->PointAtFraction(position_);
    placed_.path = along;
    placed_.revision = along->RevisionThisFrame();
    placed_.point = point;
    MoveTo(point);
    if (followers_) followers_->Watch(*along);
    WatchPlacement();
}

void SplineFollower::MoveTo(Vector3 point) {
    engine::Transform& own = Transform();
    own.SetPosition(point);
    placed_.local = own.LocalPosition();
    placed_.ancestors = 0;
    for (const engine::Transform* t = own.Parent(); t; t = t->Parent()) {
        if (placed_.ancestors == kAncestorsKept) {
            placed_.ancestors = -1;
            break;
        }
        placed_.above[static_cast<std::size_t>(placed_.ancestors++)] = {
            t, t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
    }
}

// Whether setting the same point again would leave the object as it is: the
// same local position under parents that have not moved. Under more parents
// than are kept the point is set.
bool SplineFollower::StillWherePut() const {
    const engine::Transform& own = Transform();
    if (placed_.ancestors < 0 || own.LocalPosition() != placed_.local) return false;
    const engine::Transform* t = own.Parent();
    for (int i = 0; i < placed_.ancestors; ++i, t = t->Parent()) {
        const Ancestor& kept = placed_.above[static_cast<std::size_t>(i)];
        if (t != kept.transform || t->LocalPosition() != kept.position ||
            t->LocalRotation() != kept.rotation || t->LocalScale() != kept.scale)
            return false;
    }
    // Not a parent more than before.
    return t == nullptr;
}

// Its object's move, or a parent's, makes it due again.
void SplineFollower::WatchPlacement() {
    for (engine::Transform* t = &Transform(); t; t = t->Parent()) t->Watch();
}

}  // namespace engine
