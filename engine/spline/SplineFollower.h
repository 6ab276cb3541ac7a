#pragma once

#include "engine/Behaviour.h"
#include "engine/FieldCodec.h"
#include "engine/Ref.h"
#include "engine/spline/SplinePath.h"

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
// the world position is set; the object keeps its rotation.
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
    void LateUpdate() override { Place(); }

private:
    void Place();

    bool warnedNoPath_ = false;
};

}  // namespace engine
