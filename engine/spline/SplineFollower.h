#pragma once

#include "engine/Behaviour.h"
#include "engine/FieldCodec.h"
#include "engine/Ref.h"
#include "engine/spline/SplinePath.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

class SplineFollowers;

// How a follower's position is measured. Scene files write it as 0 or 1.
enum class SplinePositionMode { Fraction = 0, Distance = 1 };

template <>
struct FieldCodec<SplinePositionMode> {
    static void Read(const nlohmann::json& json, SplinePositionMode& out, SceneReadContext&);
    static void Remap(SplinePositionMode&, const RefRemap&) {}
};

// Keeps its object at a position along a path: when it wakes, whenever its
// path or position is set, and after the late updates of any frame in which
// its object, a parent of it or its path moved or changed (SplineFollowers).
// Only the world position is set; the object keeps its rotation.
class SplineFollower : public Behaviour {
public:
    static void Describe(ComponentTypeBuilder<SplineFollower>& type);

    SplineFollower() = default;
    SplineFollower(const SplineFollower& other);
    ~SplineFollower() override;

    SplinePath* Path() const { return path_.Get(); }
    SplinePositionMode PositionMode() const { return positionMode_; }
    // A share of the path's length, or a distance along it in world units.
    float PositionAlong() const { return position_; }

    void SetPath(SplinePath* path);
    // Changes how the position is measured; the object stays where it is.
    void SetPositionMode(SplinePositionMode mode);
    // Each also switches to its own mode.
    void SetFraction(float fraction);
    void SetDistance(float distance);

    void Awake() override;

private:
    friend class SplineFollowers;
    // What a due follower does: back onto its point, or onto a new one.
    void Settle();
    void Place();
    void MoveTo(Vector3 point);
    bool StillWherePut() const;
    void WatchPlacement();

    Ref<SplinePath> path_;
    SplinePositionMode positionMode_ = SplinePositionMode::Fraction;
    float position_ = 0;
    bool warnedNoPath_ = false;

    // The world's followers, from waking on.
    SplineFollowers* followers_ = nullptr;
    std::size_t slot_ = 0;
    bool due_ = false;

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
        Vector3 point;
        Vector3 local;
        // -1: more parents than are kept.
        int ancestors = 0;
        std::array<Ancestor, kAncestorsKept> above;
    };
    Placed placed_;
};

}  // namespace engine
