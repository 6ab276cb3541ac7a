#include "engine/spline/SplinePath.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/Transform.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace engine {

namespace {
// Across every path and world, so that a path made where a dead one was
// never takes over its revision.
std::atomic<std::uint64_t> lastRevision{0};
}  // namespace

void SplinePath::Describe(ComponentTypeBuilder<SplinePath>& type) {
    type.Field("points", &SplinePath::points);
}

bool SplinePath::SamePlacement() const {
    const engine::Transform& transform = Transform();
    if (baked_.world.empty() || baked_.points.size() != points.size()) return false;
    // A root's own values are its world ones, and most roads are roots.
    if (!transform.Parent()) {
        return baked_.position == transform.LocalPosition() &&
               baked_.rotation == transform.LocalRotation() &&
               baked_.scale == transform.LocalScale();
    }
    return baked_.position == transform.Position() && baked_.rotation == transform.Rotation() &&
           baked_.scale == transform.LossyScale();
}

const SplinePath::Baked& SplinePath::Bake() const {
    // Bytes, not values: far quicker for long paths, and a -0 that differs
    // from a 0 only costs a bake.
    if (SamePlacement() && (points.empty() || std::memcmp(baked_.points.data(), points.data(),
                                                          points.size() * sizeof(Vector3)) == 0)) {
        return baked_;
    }
    const engine::Transform& transform = Transform();
    baked_.revision = ++lastRevision;
    baked_.points = points;
    baked_.position = transform.Position();
    baked_.rotation = transform.Rotation();
    baked_.scale = transform.LossyScale();
    baked_.world.clear();
    baked_.along.clear();
    for (const Vector3& point : points) {
        const Vector3 world = transform.TransformPoint(point);
        baked_.along.push_back(baked_.world.empty()
                                   ? 0
                                   : baked_.along.back() +
                                         Vector3::Distance(baked_.world.back(), world));
        baked_.world.push_back(world);
    }
    if (baked_.world.empty()) {
        baked_.world.push_back(baked_.position);
        baked_.along.push_back(0);
    }
    return baked_;
}

std::uint64_t SplinePath::RevisionThisFrame() const {
    const std::uint64_t frame = World().Time().FrameCount();
    if (frame != pointsFrame_) {
        Bake();
        pointsFrame_ = frame;
    }
    return baked_.revision;
}

float SplinePath::Length() const { return Bake().along.back(); }

Vector3 SplinePath::PointAtFraction(float fraction) const {
    if (!(fraction > 0)) fraction = 0;
    if (fraction > 1) fraction = 1;
    const Baked& path = Bake();
    return PointOf(path, fraction * path.along.back());
}

Vector3 SplinePath::PointAtDistance(float distance) const { return PointOf(Bake(), distance); }

Vector3 SplinePath::PointOf(const Baked& path, float distance) {
    if (!(distance > 0)) return path.world.front();
    // The first point farther along than `distance` ends the segment it lies on.
    auto next = std::upper_bound(path.along.begin(), path.along.end(), distance);
    if (next == path.along.end()) return path.world.back();
    const std::size_t i = static_cast<std::size_t>(next - path.along.begin());
    const float segment = path.along[i] - path.along[i - 1];
    return Vector3::Lerp(path.world[i - 1], path.world[i],
                         (distance - path.along[i - 1]) / segment);
}

}  // namespace engine
