#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

// A path through points given in its object's own space, so moving, turning or
// scaling the object carries the path. The points are joined by straight
// segments: lengths and distances along the path are then exact, and a copy
// placed at a distance is exactly that far along, which level designers
// counting out money along a road can check. Lay points closer where the road
// bends.
class SplinePath : public Component {
public:
    static void Describe(ComponentTypeBuilder<SplinePath>& type);

    std::vector<Vector3> points;

    // In world units; 0 with fewer than two points.
    float Length() const;
    // The world point at a share of the length; shares outside 0..1 are held to it.
    Vector3 PointAtFraction(float fraction) const;
    // The world point `distance` units along the path from its first point,
    // held to the path's ends. Without points it is the path object's position.
    Vector3 PointAtDistance(float distance) const;

    // Changes whenever the path in world units is made again. For callers
    // that ask every frame, hundreds of them: the path's points and placement
    // are looked at once a frame, so a path edited or moved after the frame's
    // first call counts from the next frame (or from the path's next use of
    // another kind).
    std::uint64_t RevisionThisFrame() const;

private:
    // The path in world units, made again only when the points or the
    // object's placement change: every follower asks every frame.
    struct Baked {
        std::vector<Vector3> points;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
        std::vector<Vector3> world;
        std::vector<float> along;  // distance of each world point from the first
        std::uint64_t revision = 0;
    };
    const Baked& Bake() const;
    bool SamePlacement() const;
    static Vector3 PointOf(const Baked& path, float distance);

    mutable Baked baked_;
    // The frame whose first revision call looked at the path; none yet.
    mutable std::uint64_t pointsFrame_ = ~std::uint64_t{0};
};

}  // namespace engine
