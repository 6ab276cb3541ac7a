#include "engine/spline/SplineFollower.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Quote.h"

namespace engine {

void FieldCodec<SplinePositionMode>::Read(const nlohmann::json& json, SplinePositionMode& out,
                                          SceneReadContext&) {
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
    const float length = path ? path->Length() : 0;
    if (mode == SplinePositionMode::Distance)
        position *= length;
    else
        position = length > 0 ? position / length : 0;
    positionMode = mode;
}

void SplineFollower::SetFraction(float fraction) {
    positionMode = SplinePositionMode::Fraction;
    position = fraction;
    Place();
}

void SplineFollower::SetDistance(float distance) {
    positionMode = SplinePositionMode::Distance;
    position = distance;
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
    Transform().SetPosition(positionMode == SplinePositionMode::Distance
                                ? along->PointAtDistance(position)
                                : along->PointAtFraction(position));
}

}  // namespace engine
