#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RecentRecords.h"

namespace engine {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
// Self: along the body's own axes (the relative forms).
enum class Space { World, Self };

struct AppliedForce {
    Vector3 value;
    bool torque = false;
    Space space = Space::World;
    ForceMode mode = ForceMode::Force;
};

// A physics body without a simulation: the latest pushes the game gave it are
// recorded in `applied`. A kinematic body ignores forces, so none are recorded.
class Rigidbody : public Component {
public:
    static void Describe(ComponentTypeBuilder<Rigidbody>& type);

    bool isKinematic = false;
    float mass = 1;
    Vector3 velocity;
    RecentRecords<AppliedForce> applied;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

private:
    void Apply(Vector3 value, bool torque, Space space, ForceMode mode);
};

}  // namespace engine
