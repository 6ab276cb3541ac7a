#pragma once

#include "engine/Behaviour.h"
#include "engine/FieldCodec.h"
#include "engine/Ref.h"
#include "engine/spline/SplinePath.h"

#include <array>
#include <cstdint>

namespace engine {

// How a follower's position is measured. Scene files write it as 0 or 1.
enum class SplinePositionMode { Fraction = 0, Distance = 1 };

template <>
struct FieldCodec<SplinePositionMode> {
    static void Read(const nlohmann::json& json, SplinePositionMode& out, SceneReadContext&);
    static void Remap(SplinePositionMode&, const RefRemap&) {}
};

// Keeps its object at a position along a path: on creation, whenever the
// position is set, and after every frame's updates (the path may move). Only
// the world position is set; the object keeps its rotation. After the updates
// a follower whose path, mode and position are as at its last place puts its
// object back on the point it found then, without looking along the path: a
// road holds hundreds of them.
class SplineFollower : public Behaviour {
public:
    static void Describe(ComponentTypeBuilder<SplineFollower>& type);

    Ref<SplinePath> path;
    SplinePositionMode positionMode = SplinePositionMode::Fraction;
    // A share of the path's length, or a distance along it in world units.
    float position = 0;

    // Changes how the position is measured; the object stays where it is.
    void SetPositionMode(SplinePositionMode mode);
    // Each also switches to its own mode.
    void SetFraction(float fraction);
    void SetDistance(float distance);

    // A follower added in code gets its path after it wakes.
    void Awake() override {
        if (path) Place();
    }
    void LateUpdate() override;

private:
    void Place();
    void MoveTo(Vector3 point);
    bool StillWherePut() const;

    bool warnedNoPath_ = false;
    // What the last place found, and where it left the object: its local
    // position, and the placement of the parents above it, when there are
    // few enough to keep.
    struct Ancestor {
        const engine::Transform* transform = nullptr;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    static constexpr int kAncestorsKept = 3;
    struct Placed {
        const SplinePath* path = nullptr;
        std::uint64_t revision = 0;
        SplinePositionMode mode = SplinePositionMode::Fraction;
        float position = 0;
        Vector3 point;
        Vector3 local;
        // -1: more parents than are kept.
        int ancestors = 0;
        std::array<Ancestor, kAncestorsKept> above;
    };
    Placed placed_;
};

}  // namespace engine
